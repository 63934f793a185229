// The folder panels' handlers: each keeps its panel's mask and count in step with
// its filter and its directory.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include "listing/masks.h"
#include "ui/tform1.h"

void TForm1::ShowFileCount(const TFileListBox* files, QLabel* sum) {
  sum->setText(QStringLiteral("文件总数: ") + QString::number(files->count()));
  // A screen reader reads the count with the panel it belongs to.
  if (const auto* box = qobject_cast<const QGroupBox*>(sum->parentWidget())) {
    sum->setAccessibleName(box->title() + QLatin1Char(' ') + sum->text());
  }
}

void TForm1::ApplyFilter(const QCheckBox* filter, TFileListBox* files) {
  files->SetMask(filter->isChecked() ? listing::kTextFilesMask : listing::kAllFilesMask);
}

void TForm1::FormCreate(QObject*) {
  ShowFileCount(SFileLB, SSumLB);
  ShowFileCount(DFileLB, DSumLB);
}

void TForm1::SDirectoryLBChange(QObject*) { ShowFileCount(SFileLB, SSumLB); }

void TForm1::DDirectoryLBChange(QObject*) { ShowFileCount(DFileLB, DSumLB); }

void TForm1::STxtCheckBoxClick(QObject*) {
  ApplyFilter(STxtCheckBox, SFileLB);
  ShowFileCount(SFileLB, SSumLB);
}

void TForm1::DTxtCheckBoxClick(QObject*) {
  ApplyFilter(DTxtCheckBox, DFileLB);
  ShowFileCount(DFileLB, DSumLB);
}

void TForm1::SFileLBChange(QObject*) {}
