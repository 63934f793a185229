// Long runs: the window keeps handling its events while no input reaches it, the
// progress window shows after the delay, and 取消 stops the run, between files or
// inside a large file, ending with the destination re-listed and the summary.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "convert_run_fixture.h"
#include "listing/display_text.h"
#include "ui/run_progress_dialog.h"

namespace {

using test::ConvertRun;
using test::Notice;
using test::Summary;
using Notices = std::vector<Notice>;

constexpr ui::ProgressTiming kAtOnce{0, 0};            // shown at once, events at every step
constexpr ui::ProgressTiming kNeverShown{1 << 30, 0};  // events at every step, never shown

const std::string kUnicode = "\xFF\xFE";
const std::string kThreeBlocks(std::size_t{1} << 20, 'a');  // converted in three blocks

class ConvertRunProgress : public ConvertRun {
 protected:
  ui::RunProgressDialog* Dialog() const { return form_->findChild<ui::RunProgressDialog*>(); }
  QString LabelText(int n) const {
    const auto labels = Dialog()->findChildren<QLabel*>();
    return n < labels.size() ? labels[n]->text() : QString();
  }
  // Records each notice; then, at the one whose text ends with after, acts.
  void OnNotice(const std::string& after, std::function<void()> act) {
    convert::SetMessageBoxHandler(
        [this, after, act](const std::string& text, const std::string& caption) {
          notices_.notices_for_test().push_back({text, caption});
          if (text.ends_with(after)) act();
        });
  }
};

TEST_F(ConvertRunProgress, EventsAreHandledDuringTheRun) {
  StartWith({{"a.txt", "a"}, {"b.txt", kUnicode}, {"c.txt", "c"}});
  form_->progress_timing = kNeverShown;
  std::vector<std::string> order;
  QTimer::singleShot(0, [&] { order.push_back("event"); });
  OnNotice("是unicode文件", [&] { order.push_back("notice"); });
  Convert();
  EXPECT_EQ(order, (std::vector<std::string>{"event", "notice"}));
}

TEST_F(ConvertRunProgress, NoInputReachesTheWindowDuringTheRun) {
  StartWith({{"a.txt", "a"}, {"b.txt", "b"}});
  form_->progress_timing = kNeverShown;
  form_->show();
  const auto click = [&](QWidget* widget) {
    const QPointF at(5, widget->height() / 2);
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QCoreApplication::postEvent(
          widget, new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier));
    }
  };
  click(form_->STxtCheckBox);  // would switch the source filter off
  QCoreApplication::postEvent(form_->SFileLB,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{Summary(2, 0)}));
  EXPECT_TRUE(form_->STxtCheckBox->isChecked());
  EXPECT_EQ(form_->SFileLB->ItemIndex(), -1);
  // After the run the same input is the window's again.
  click(form_->STxtCheckBox);
  QCoreApplication::processEvents();
  EXPECT_FALSE(form_->STxtCheckBox->isChecked());
}

TEST_F(ConvertRunProgress, ProgressWindowOnlyAfterTheDelay) {
  const struct {
    const char* why;
    ui::ProgressTiming timing;
    bool shown;
  } cases[] = {{"delay over", kAtOnce, true}, {"delay not over", kNeverShown, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    StartWith({{"a.txt", "a"}, {"b\xC4\xE3.txt", kUnicode}, {"c.txt", "c"}});
    form_->show();
    form_->progress_timing = c.timing;
    bool shown = false, modal = false, over_window = false;
    QString title, file, count, button;
    OnNotice("是unicode文件", [&] {
      ui::RunProgressDialog* dialog = Dialog();
      shown = dialog && dialog->isVisible();
      if (!shown) return;
      modal = dialog->windowModality() == Qt::ApplicationModal;
      over_window = dialog->parentWidget() == form_.get() && dialog->isWindow();
      title = dialog->windowTitle();
      file = LabelText(0);
      count = LabelText(1);
      button = dialog->CancelButton()->text();
    });
    Convert();
    EXPECT_EQ(shown, c.shown);
    if (c.shown) {
      EXPECT_TRUE(modal);
      EXPECT_TRUE(over_window);
      EXPECT_EQ(title, QStringLiteral("正在转换"));
      EXPECT_EQ(file, QString::fromStdString(listing::DisplayText("b\xC4\xE3.txt")));
      EXPECT_EQ(count, QStringLiteral("第 2 个，共 3 个"));
      EXPECT_EQ(button, QStringLiteral("取消"));
    }
    EXPECT_EQ(Dialog(), nullptr) << "the progress window outlived the run";
    EXPECT_EQ(notices_.notices().back(), Summary(2, 1));
    TearDown();
    before_.clear();
    notices_.clear();
    form_.reset();
    std::filesystem::remove_all(src_);
    std::filesystem::remove_all(out_);
  }
}

// However long since the progress window was last brought up to date, a
// notice opens over it showing the file the notice is about.
TEST_F(ConvertRunProgress, ANoticeOpensOverTheFileItIsAbout) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 4000; ++i) files["a" + std::to_string(10000 + i) + ".txt"] = "a";
  files["z.txt"] = kUnicode;
  StartWith(files, "size=64m");
  // Shown 30 ms into the run, then brought up to date every 30 ms: most files
  // pass between two refreshes.
  form_->progress_timing = {0, 30};
  bool shown = false;
  QString file, count;
  OnNotice("是unicode文件", [&] {
    shown = Dialog() != nullptr;
    if (!shown) return;
    file = LabelText(0);
    count = LabelText(1);
  });
  Convert();
  ASSERT_TRUE(shown) << "the run ended before its progress window showed";
  EXPECT_EQ(file, QStringLiteral("z.txt"));
  EXPECT_EQ(count, QStringLiteral("第 4001 个，共 4001 个"));
}

TEST_F(ConvertRunProgress, CancelStopsTheRunAtTheNextFile) {
  StartWith({{"a.txt", "a"}, {"b.txt", kUnicode}, {"c.txt", "c"}, {"d.txt", "d"}});
  form_->progress_timing = kAtOnce;
  OnNotice("是unicode文件", [&] { Dialog()->CancelButton()->click(); });
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{{src_ + "/b.txt\n是unicode文件", "提示"}, Summary(1, 1)}));
  EXPECT_EQ(test::ListDirectory(out_), "a.txt");
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 1");  // re-listed
}

TEST_F(ConvertRunProgress, CancelInsideALargeFileRemovesItsDestination) {
  StartWith({{"a.txt", "a"}, {"big.txt", kThreeBlocks}, {"c.txt", "c"}});
  form_->progress_timing = kAtOnce;
  std::vector<int> seen;       // how far into the large file the window showed
  QTimer::singleShot(0, [&] {  // the first events of the run: its window is open
    const auto bars = Dialog()->findChildren<QProgressBar*>();
    for (QProgressBar* bar : bars) {
      if (bar->accessibleName() != QStringLiteral("当前文件的进度")) continue;
      QObject::connect(bar, &QProgressBar::valueChanged, [&, bar](int value) {
        seen.push_back(value);
        if (value > 0 && value < bar->maximum()) {
          QTimer::singleShot(0, Dialog()->CancelButton(), &QPushButton::click);
        }
      });
    }
  });
  Convert();
  ASSERT_FALSE(seen.empty());
  EXPECT_GT(seen.back(), 0);
  EXPECT_LT(seen.back(), 1000) << "stopped only at the file's end";
  EXPECT_EQ(notices_.notices(), (Notices{Summary(1, 0)}));
  EXPECT_EQ(test::ListDirectory(out_), "a.txt");
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 1");
}

// 取消 pressed as a large file ends: that file or the next stops at its next
// block, and nothing of the next is left.
TEST_F(ConvertRunProgress, CancelAtTheEndOfAFileStopsTheNext) {
  StartWith({{"a.txt", "a"}, {"big1.txt", kThreeBlocks}, {"big2.txt", kThreeBlocks}});
  form_->progress_timing = kAtOnce;
  bool pressed = false;
  QTimer::singleShot(0, [&] {
    for (QProgressBar* bar : Dialog()->findChildren<QProgressBar*>()) {
      if (bar->accessibleName() != QStringLiteral("当前文件的进度")) continue;
      QObject::connect(bar, &QProgressBar::valueChanged, [&, bar](int value) {
        if (value == bar->maximum() && !pressed && LabelText(0).contains("big1")) {
          pressed = true;
          QTimer::singleShot(0, Dialog()->CancelButton(), &QPushButton::click);
        }
      });
    }
  });
  Convert();
  ASSERT_TRUE(pressed);
  // big1.txt stopped at its last block, or finished before the press was seen.
  const std::string written = test::ListDirectory(out_);
  EXPECT_TRUE(written == "a.txt" || written == "a.txt big1.txt") << written;
  EXPECT_EQ(notices_.notices(), (Notices{Summary(written == "a.txt" ? 1 : 2, 0)}));
}

TEST_F(ConvertRunProgress, ClosingTheWindowWaitsForTheRun) {
  StartWith({{"a.txt", kUnicode}, {"b.txt", "b"}});
  form_->show();
  bool closed_during_run = true;
  OnNotice("是unicode文件", [&] { closed_during_run = form_->close(); });
  Convert();
  EXPECT_FALSE(closed_during_run);
  EXPECT_EQ(notices_.notices().back(), Summary(1, 1));
  EXPECT_TRUE(form_->isVisible());
  EXPECT_TRUE(form_->close());
}

}  // namespace
