// The main window's description: its properties, its controls with their places,
// links and settings, the tab order and the handlers bound to the events.

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>

#include "listing/masks.h"
#include "platform/folder_drop.h"
#include "ui/tform1.h"

TForm1* Form1 = nullptr;

namespace {

// Both group boxes hold a panel laid out the same way.
void CreatePanel(QGroupBox* box, TDriveComboBox*& drive, TDirectoryListBox*& directories,
                 TFileListBox*& files, QCheckBox*& filter, QLabel*& sum) {
  sum = new QLabel(QStringLiteral("文件总数:"), box);
  sum->setGeometry(144, 328, 105, 13);
  directories = new TDirectoryListBox(box);
  directories->setGeometry(16, 48, 233, 161);
  directories->SetItemHeight(16);
  drive = new TDriveComboBox(box);
  drive->setGeometry(16, 24, 233, 19);
  files = new TFileListBox(box);
  files->setGeometry(16, 216, 233, 105);
  files->SetItemHeight(13);
  files->SetMask(listing::kTextFilesMask);
  filter = new QCheckBox(QStringLiteral("只显示文本文件"), box);
  filter->setGeometry(16, 328, 121, 17);
  filter->setChecked(true);

  drive->SetDirList(directories);
  directories->SetFileList(files);
  directories->SetDirectory(".");

  // A folder or file dropped from a file manager onto either list moves the panel.
  platform::AcceptFolderDrops(directories, directories);
  platform::AcceptFolderDrops(files, directories);

  // What a screen reader says of each control: its panel, then what it is.
  const QString panel = box->title() + QLatin1Char(' ');
  box->setAccessibleName(box->title());
  drive->setAccessibleName(panel + QStringLiteral("驱动器"));
  directories->setAccessibleName(panel + QStringLiteral("目录列表"));
  files->setAccessibleName(panel + QStringLiteral("文件列表"));
  filter->setAccessibleName(panel + filter->text());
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

  ConvertBtn = new TButton(QStringLiteral("转换"), this);
  ConvertBtn->setAccessibleName(ConvertBtn->text());
  ConvertBtn->setGeometry(240, 376, 75, 25);
  GroupBox1 = new QGroupBox(QStringLiteral("源路径"), this);
  GroupBox1->setGeometry(8, 8, 265, 353);
  GroupBox2 = new QGroupBox(QStringLiteral("目标路径"), this);
  GroupBox2->setGeometry(280, 8, 265, 353);

  CreatePanel(GroupBox1, SDriveCB, SDirectoryLB, SFileLB, STxtCheckBox, SSumLB);
  CreatePanel(GroupBox2, DDriveCB, DDirectoryLB, DFileLB, DTxtCheckBox, DSumLB);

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

  // The handlers. A check box's click handler runs on every change of its state,
  // from the user or from code alike, and only then.
  connect(ConvertBtn, &QPushButton::clicked, this, [this] { ConvertBtnClick(ConvertBtn); });
  connect(SDirectoryLB, &TDirectoryListBox::OnChange, this, &TForm1::SDirectoryLBChange);
  connect(SFileLB, &TFileListBox::OnChange, this, &TForm1::SFileLBChange);
  connect(STxtCheckBox, &QCheckBox::toggled, this, [this] { STxtCheckBoxClick(STxtCheckBox); });
  connect(DDirectoryLB, &TDirectoryListBox::OnChange, this, &TForm1::DDirectoryLBChange);
  connect(DTxtCheckBox, &QCheckBox::toggled, this, [this] { DTxtCheckBoxClick(DTxtCheckBox); });

  FormCreate(this);
}
