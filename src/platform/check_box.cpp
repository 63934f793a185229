/*
 * Passes each toggled signal on to OnClick when it is set.
 */
#include "platform/check_box.h"

TCheckBox::TCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
  connect(this, &QCheckBox::toggled, this, [this] {
    if (OnClick) OnClick(this);
  });
}
