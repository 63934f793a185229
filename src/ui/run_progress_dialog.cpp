/*
 * Builds the progress dialog and turns the run's position into label texts and bar values. The
 * constructor fixes the size and joins both ways of cancelling into one signal; the dialog itself
 * stops nothing. For each update ShowFile goes first, as it clears the bytes bar that ShowBytes
 * then fills.
 */
#include "ui/run_progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/shown_name.h"

namespace ui {
namespace {

constexpr int kWidth = 360;

}  // namespace

RunProgressDialog::RunProgressDialog(QWidget* window, int files)
    : QDialog(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      files_(files),
      file_(new QLabel(this)),
      count_(new QLabel(this)),
      file_bar_(new QProgressBar(this)),
      bytes_bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("取消"), this)) {
  setObjectName(QStringLiteral("RunProgress"));
  setWindowTitle(QStringLiteral("正在转换"));
  setWindowModality(Qt::ApplicationModal);
  setFixedWidth(kWidth);
  file_->setTextFormat(Qt::PlainText);  // a file name is never read as markup
  file_->setMinimumWidth(1);            // long names are cut, not the window widened
  // With no files the range would be 0 to 0, which Qt draws as a busy indicator.
  file_bar_->setRange(0, std::max(files, 1));
  file_bar_->setTextVisible(false);
  bytes_bar_->setRange(0, 1000);
  bytes_bar_->setFormat(QStringLiteral("%p%"));
  file_->setAccessibleName(QStringLiteral("正在转换的文件"));
  count_->setAccessibleName(QStringLiteral("文件数"));
  file_bar_->setAccessibleName(QStringLiteral("全部文件的进度"));
  bytes_bar_->setAccessibleName(QStringLiteral("当前文件的进度"));
  cancel_->setAccessibleName(cancel_->text());

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(file_);
  layout->addWidget(count_);
  layout->addWidget(file_bar_);
  layout->addWidget(bytes_bar_);
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  // Comes after the widgets are in the layout, as the height is taken from them.
  setFixedHeight(sizeHint().height());

  cancel_->setDefault(true);
  connect(cancel_, &QPushButton::clicked, this, &RunProgressDialog::Cancelled);
  // Esc and the close button reject the dialog without a click on cancel_.
  connect(this, &QDialog::rejected, this, &RunProgressDialog::Cancelled);
}

void RunProgressDialog::ShowFile(int index, const std::string& name) {
  const QString shown = platform::ShownName(name);
  file_->setText(file_->fontMetrics().elidedText(shown, Qt::ElideMiddle, kWidth - 24));
  file_->setToolTip(shown);
  count_->setText(QStringLiteral("第 %1 个，共 %2 个").arg(index + 1).arg(files_));
  // The bar counts finished files: index 2 of 5 reads as the third file, with the bar at 2.
  file_bar_->setValue(index);
  bytes_bar_->setValue(0);
}

void RunProgressDialog::ShowBytes(std::uint64_t bytes_done, std::uint64_t bytes_total) {
  // A total of 0 would divide by zero below; the bar keeps its value.
  if (bytes_total == 0) return;
  // In thousandths, multiplied before dividing to keep the fraction: 1500 of 6000 bytes gives 250,
  // shown as 25%.
  bytes_bar_->setValue(static_cast<int>(std::min(bytes_done, bytes_total) * 1000 / bytes_total));
}

}  // namespace ui
