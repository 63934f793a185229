// The main window's description: its properties, its controls with their places,
// links and settings, the tab order and the handlers bound to the events.

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/notify_event.h"
#include "platform/path.h"
#include "ui/main.h"
#include "ui/masks.h"

TForm1* Form1 = nullptr;

namespace {

struct Panel {
  TDriveComboBox* drive;
  TDirectoryListBox* directories;
  TFileListBox* files;
  TCheckBox* filter;
  QLabel* sum;
};

// Both group boxes hold a panel laid out the same way.
Panel CreatePanel(QGroupBox* box) {
  Panel panel{new TDriveComboBox(box), new TDirectoryListBox(box), new TFileListBox(box),
              new TCheckBox(QStringLiteral("只显示文本文件"), box),
              new QLabel(QStringLiteral("文件总数:"), box)};
  panel.sum->setGeometry(144, 328, 105, 13);
  panel.directories->setGeometry(16, 48, 233, 161);
  panel.directories->SetItemHeight(16);
  panel.drive->setGeometry(16, 24, 233, 19);
  panel.files->setGeometry(16, 216, 233, 105);
  panel.files->SetItemHeight(13);
  panel.files->SetMask(kTextFilesMask);
  panel.filter->setGeometry(16, 328, 121, 17);
  panel.filter->SetChecked(true);

  panel.drive->SetDirList(panel.directories);
  panel.directories->SetFileList(panel.files);
  panel.directories->SetDirectory(platform::CleanPath("."));
  return panel;
}

}  // namespace

TForm1::TForm1() {
  setWindowTitle(QStringLiteral("Quillmere(ANSI TO Unicode)"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(554, 411);
  move(450, 256);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);

  ConvertBtn = new QPushButton(QStringLiteral("转换"), this);
  ConvertBtn->setGeometry(240, 376, 75, 25);
  GroupBox1 = new QGroupBox(QStringLiteral("源路径"), this);
  GroupBox1->setGeometry(8, 8, 265, 353);
  GroupBox2 = new QGroupBox(QStringLiteral("目标路径"), this);
  GroupBox2->setGeometry(280, 8, 265, 353);

  const Panel source = CreatePanel(GroupBox1);
  SDriveCB = source.drive;
  SDirectoryLB = source.directories;
  SFileLB = source.files;
  STxtCheckBox = source.filter;
  SSumLB = source.sum;
  const Panel destination = CreatePanel(GroupBox2);
  DDriveCB = destination.drive;
  DDirectoryLB = destination.directories;
  DFileLB = destination.files;
  DTxtCheckBox = destination.filter;
  DSumLB = destination.sum;

  const std::pair<QObject*, const char*> names[] = {{ConvertBtn, "ConvertBtn"},
                                                    {GroupBox1, "GroupBox1"},
                                                    {GroupBox2, "GroupBox2"},
                                                    {SDirectoryLB, "SDirectoryLB"},
                                                    {SDriveCB, "SDriveCB"},
                                                    {SFileLB, "SFileLB"},
                                                    {STxtCheckBox, "STxtCheckBox"},
                                                    {DDriveCB, "DDriveCB"},
                                                    {DDirectoryLB, "DDirectoryLB"},
                                                    {DFileLB, "DFileLB"},
                                                    {DTxtCheckBox, "DTxtCheckBox"},
                                                    {SSumLB, "SSumLB"},
                                                    {DSumLB, "DSumLB"}};
  for (const auto& [control, name] : names) control->setObjectName(QString::fromLatin1(name));

  // Tab order: the button, then the source group (its directory list before its
  // drive selector), then the destination group.
  QWidget* const order[] = {ConvertBtn, SDirectoryLB, SDriveCB, SFileLB,     STxtCheckBox,
                            DDriveCB,   DDirectoryLB, DFileLB,  DTxtCheckBox};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    setTabOrder(order[i], order[i + 1]);
  }

  connect(ConvertBtn, &QPushButton::clicked, this, [this] { ConvertBtnClick(ConvertBtn); });
  SDirectoryLB->OnChange = Bind(this, &TForm1::SDirectoryLBChange);
  SFileLB->OnChange = Bind(this, &TForm1::SFileLBChange);
  STxtCheckBox->OnClick = Bind(this, &TForm1::STxtCheckBoxClick);
  DDirectoryLB->OnChange = Bind(this, &TForm1::DDirectoryLBChange);
  DTxtCheckBox->OnClick = Bind(this, &TForm1::DTxtCheckBoxClick);

  FormCreate(this);
}
