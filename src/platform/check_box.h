// A check box whose OnClick runs whenever its state changes: from a user's click
// as much as from SetChecked with the other state. SetChecked with the state it
// already has does nothing.
#pragma once

#include <QCheckBox>

#include "platform/notify_event.h"

class TCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit TCheckBox(const QString& caption, QWidget* parent = nullptr);

  bool Checked() const { return isChecked(); }
  void SetChecked(bool checked) { setChecked(checked); }

  TNotifyEvent OnClick;
};
