// The main window as laid out: its properties, every control's place and
// caption, and the order Tab moves through the controls.

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>

#include "form_fixture.h"
#include "platform/window_placement.h"

namespace {

// Checks the main window against fixed values: size, flags, fonts, each control's place, the Tab
// order, the keys that press the button and the names given to screen readers. Most tests call
// Start and read the form without showing it; those on focus and on the final position show it and
// let events run first, as both depend on that. Controls are found by object name, so renaming one
// breaks these tests. The placement arithmetic is tested alone on a table of screens, then once
// more through the real window.
class MainWindow : public test::FormTest {};

TEST_F(MainWindow, WindowProperties) {
  Start();
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Quillmere(ANSI TO Unicode)"));
  // Equal minimum and maximum sizes keep the window from being resized.
  EXPECT_EQ(form_->minimumSize(), QSize(554, 411));
  EXPECT_EQ(form_->maximumSize(), QSize(554, 411));
  // The window is not shown yet, so this is its designed place; showing it on a small screen may
  // move it.
  EXPECT_EQ(form_->pos(), QPoint(450, 256));
  const Qt::WindowFlags flags = form_->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  // QFont gives back the family asked for, so this holds even where that font is not installed.
  EXPECT_EQ(form_->font().family(), QStringLiteral("MS Sans Serif"));
  // pixelSize() is -1 for a font set in points, so this also checks that the size is set in
  // pixels.
  EXPECT_EQ(form_->font().pixelSize(), 11);
}

TEST_F(MainWindow, ControlsInTheirPlaces) {
  Start();
  // Places are relative to the parent: SSumLB at (144, 328) in GroupBox1 at (8, 8) is at (152,
  // 336) in the window. An empty parent name stands for the form itself, which has no object name.
  const struct {
    const char* name;
    const char* parent;
    QRect geometry;
  } controls[] = {
      {"ConvertBtn", "", {240, 376, 75, 25}},
      {"GroupBox1", "", {8, 8, 265, 353}},
      {"SSumLB", "GroupBox1", {144, 328, 105, 13}},
      {"SDirectoryLB", "GroupBox1", {16, 48, 233, 161}},
      {"SDriveCB", "GroupBox1", {16, 24, 233, 19}},
      {"SFileLB", "GroupBox1", {16, 216, 233, 105}},
      {"STxtCheckBox", "GroupBox1", {16, 328, 121, 17}},
      {"GroupBox2", "", {280, 8, 265, 353}},
      {"DSumLB", "GroupBox2", {144, 328, 105, 13}},
      {"DDriveCB", "GroupBox2", {16, 24, 233, 19}},
      {"DDirectoryLB", "GroupBox2", {16, 48, 233, 161}},
      {"DFileLB", "GroupBox2", {16, 216, 233, 105}},
      {"DTxtCheckBox", "GroupBox2", {16, 328, 121, 17}},
  };
  for (const auto& c : controls) {
    // findChild searches all levels, so finding a control says nothing about its group; the parent
    // is compared separately.
    const auto* control = form_->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->parentWidget()->objectName().toStdString(), c.parent) << c.name;
    EXPECT_EQ(control->geometry(), c.geometry) << c.name;
  }
  EXPECT_EQ(form_->ConvertBtn->text(), QStringLiteral("转换"));
  EXPECT_EQ(form_->GroupBox1->title(), QStringLiteral("源路径"));
  EXPECT_EQ(form_->GroupBox2->title(), QStringLiteral("目标路径"));
  EXPECT_EQ(form_->STxtCheckBox->text(), QStringLiteral("只显示文本文件"));
  EXPECT_EQ(form_->DTxtCheckBox->text(), QStringLiteral("只显示文本文件"));
}

TEST_F(MainWindow, ListItemHeights) {
  // The file list needs a row to measure: sizeHintForRow(0) is -1 for an empty list.
  test::WriteFile(dir_ / "a.txt", "");
  Start();
  EXPECT_EQ(form_->SFileLB->sizeHintForRow(0), 13);
  EXPECT_EQ(form_->DDirectoryLB->sizeHintForRow(0), 16);
}

TEST_F(MainWindow, TabMovesThroughTheControlsInOrder) {
  Start();
  form_->show();
  // focusWidget() is null while no window of the application is active, and the lines below
  // dereference it.
  QApplication::setActiveWindow(form_.get());
  form_->ConvertBtn->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  std::vector<std::string> order{QApplication::focusWidget()->objectName().toStdString()};
  // Nine steps through nine controls: the tenth entry has to be ConvertBtn again, which proves
  // that the chain closes.
  for (int i = 0; i < 9; ++i) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
    order.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  // The two groups differ: the left one goes from folder list to drive selector, the right one
  // from drive selector to folder list.
  EXPECT_EQ(order, (std::vector<std::string>{"ConvertBtn", "SDirectoryLB", "SDriveCB", "SFileLB",
                                             "STxtCheckBox", "DDriveCB", "DDirectoryLB", "DFileLB",
                                             "DTxtCheckBox", "ConvertBtn"}));
}

// Enter (Return or the keypad's) on the focused button presses it, as Space does.
TEST_F(MainWindow, EnterOnTheFocusedButtonPressesIt) {
  Start();  // both panels on one folder: a press gives one refusal notice
  const struct {
    const char* why;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autorepeat;
    int presses;
  } cases[] = {
      {"Return", Qt::Key_Return, Qt::NoModifier, false, 1},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
      {"Space", Qt::Key_Space, Qt::NoModifier, false, 1},
      {"Return held down", Qt::Key_Return, Qt::NoModifier, true, 0},
      {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false, 0},
      {"a letter", Qt::Key_A, Qt::NoModifier, false, 0},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the number of notices is the number of presses in that case alone.
    notices_.clear();
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autorepeat);
    // Space clicks a Qt button only on release, so every case sends the press and the release.
    QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, QString(), c.autorepeat);
    QApplication::sendEvent(form_->ConvertBtn, &press);
    QApplication::sendEvent(form_->ConvertBtn, &release);
    EXPECT_EQ(notices_.notices().size(), static_cast<std::size_t>(c.presses)) << c.why;
  }
}

// What a screen reader says of each control.
TEST_F(MainWindow, EveryControlHasAnAccessibleName) {
  test::WriteFile(dir_ / "a.txt", "");
  Start();
  // Both panels use the same captions, so a control inside a group has the group's title before
  // its own name. Both counts are 1 because both panels start on the folder holding a.txt.
  const struct {
    const char* control;
    const char* name;
  } cases[] = {
      {"ConvertBtn", "转换"},
      {"GroupBox1", "源路径"},
      {"SDriveCB", "源路径 驱动器"},
      {"SDirectoryLB", "源路径 目录列表"},
      {"SFileLB", "源路径 文件列表"},
      {"STxtCheckBox", "源路径 只显示文本文件"},
      {"SSumLB", "源路径 文件总数: 1"},
      {"GroupBox2", "目标路径"},
      {"DDriveCB", "目标路径 驱动器"},
      {"DDirectoryLB", "目标路径 目录列表"},
      {"DFileLB", "目标路径 文件列表"},
      {"DTxtCheckBox", "目标路径 只显示文本文件"},
      {"DSumLB", "目标路径 文件总数: 1"},
  };
  for (const auto& c : cases) {
    auto* control = form_->findChild<QWidget*>(QString::fromLatin1(c.control));
    ASSERT_NE(control, nullptr) << c.control;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr) << c.control;
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.name) << c.control;
  }
  // The count's name follows the count.
  form_->STxtCheckBox->setChecked(false);
  // Still 1 with the filter off, as a.txt is the only file there.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(form_->SSumLB)->text(QAccessible::Name),
            QStringLiteral("源路径 文件总数: 1"));
  test::WriteFile(dir_ / "b.doc", "");
  // The box is already off, and setting it off again would signal nothing; going on and off makes
  // the panel list the folder anew and find b.doc.
  form_->STxtCheckBox->setChecked(true);
  form_->STxtCheckBox->setChecked(false);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(form_->SSumLB)->text(QAccessible::Name),
            QStringLiteral("源路径 文件总数: 2"));
}

TEST(WindowPlacement, WholeFrameOnTheAvailableArea) {
  const QRect screen(0, 0, 1280, 1024);
  const QRect scaled(0, 0, 853, 600);           // 1280 x 900 at a scale of 1.5
  const QRect beside_a_panel(0, 32, 800, 568);  // a panel along the top
  // The frame makes the window 556 x 432, the numbers subtracted in the table below.
  const QSize window(554 + 2, 411 + 21);        // client area and a frame
  // On the scaled screen the right edge would be at 450 + 556 = 1006, past 853, so x becomes 297;
  // the bottom at 256 + 432 = 688, past 600, so y becomes 168. In the last case that sum gives 500
  // - 556 = -56, and the top left corner wins, giving 0.
  const struct {
    const char* why;
    QRect available;
    QPoint at, placed;
  } cases[] = {
      {"fits as designed", screen, {450, 256}, {450, 256}},
      {"too far right and down", scaled, {450, 256}, {853 - 556, 600 - 432}},
      {"too far right only", {0, 0, 900, 1024}, {450, 256}, {900 - 556, 256}},
      {"above a panel", beside_a_panel, {100, 0}, {100, 32}},
      {"left of the screen", screen, {-40, 100}, {0, 100}},
      {"on a second screen", {1280, 0, 1024, 768}, {2000, 100}, {1280 + 1024 - 556, 100}},
      {"larger than the screen", {0, 0, 500, 400}, {450, 256}, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::PlaceOnScreen({c.at, window}, c.available), c.placed) << c.why;
  }
}

// Shown, the window with its frame is wholly on its screen: as designed where
// the screen has room for it, moved onto it where not. The test runs on several
// screens; QUILLMERE_TEST_EXPECT_PLACE says which of the two a run must see.
TEST_F(MainWindow, OpensAtItsDesignedPlaceOrWhollyOnTheScreen) {
  Start();
  form_->show();
  // The frame's size is known only once the window is shown and its events are handled.
  QCoreApplication::processEvents();
  const QRect available = form_->screen()->availableGeometry();
  const QRect frame = form_->frameGeometry();
  // Uses the largest likely frame rather than the actual one, so a screen that could only just
  // hold the real frame counts as having no room.
  const QRect designed =
      QRect(QPoint(450, 256), form_->size()).marginsAdded(platform::kLargestLikelyFrame);
  const bool fits = available.contains(designed);
  // Without the variable either outcome is accepted; with it, a screen of the wrong size fails
  // here instead of passing through the other branch.
  if (const char* expected = std::getenv("QUILLMERE_TEST_EXPECT_PLACE")) {
    ASSERT_EQ(fits ? "designed" : "moved", std::string(expected))
        << "a screen of " << available.width() << " x " << available.height();
  }
  EXPECT_TRUE(available.contains(frame))
      << "frame at " << frame.x() << "," << frame.y() << " " << frame.width() << " x "
      << frame.height() << " on a screen of " << available.width() << " x " << available.height();
  if (fits) {
    EXPECT_EQ(form_->pos(), QPoint(450, 256));
  } else {
    EXPECT_NE(form_->pos(), QPoint(450, 256));
  }
}

}  // namespace
