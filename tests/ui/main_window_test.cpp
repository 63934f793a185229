// The main window as laid out: its properties, every control's place and
// caption, and the order Tab moves through the controls.

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

#include "form_fixture.h"

namespace {

class MainWindow : public test::FormTest {};

TEST_F(MainWindow, WindowProperties) {
  Start();
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Quillmere(ANSI TO Unicode)"));
  EXPECT_EQ(form_->minimumSize(), QSize(554, 411));
  EXPECT_EQ(form_->maximumSize(), QSize(554, 411));
  EXPECT_EQ(form_->pos(), QPoint(450, 256));
  const Qt::WindowFlags flags = form_->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_EQ(form_->font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(form_->font().pixelSize(), 11);
}

TEST_F(MainWindow, ControlsInTheirPlaces) {
  Start();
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
  test::WriteFile(dir_ / "a.txt", "");
  Start();
  EXPECT_EQ(form_->SFileLB->sizeHintForRow(0), 13);
  EXPECT_EQ(form_->DDirectoryLB->sizeHintForRow(0), 16);
}

TEST_F(MainWindow, TabMovesThroughTheControlsInOrder) {
  Start();
  form_->show();
  QApplication::setActiveWindow(form_.get());
  form_->ConvertBtn->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  std::vector<std::string> order{QApplication::focusWidget()->objectName().toStdString()};
  for (int i = 0; i < 9; ++i) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
    order.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"ConvertBtn", "SDirectoryLB", "SDriveCB", "SFileLB",
                                             "STxtCheckBox", "DDriveCB", "DDirectoryLB", "DFileLB",
                                             "DTxtCheckBox", "ConvertBtn"}));
}

}  // namespace
