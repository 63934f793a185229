// The folder panels inside the main window: filters, masks and counts.

#include <sys/stat.h>

#include "form_fixture.h"
#include "support/tmpfs_mount.h"

namespace {

// Starts the main window on files made in the fixture's directory and checks each panel's mask,
// directory and count label after its filter, directory list or drive box is used. Both panels are
// asserted, since a change in one must leave the other's count alone. Files the first listing
// should count are written before Start.
class Panels : public test::FormTest {};

TEST_F(Panels, StartInTheCurrentDirectoryWithTextFilesCounted) {
  // Three of the five count: b.LRC matches because the mask ignores case, d.doc fits no pattern,
  // and .hidden.txt is left out despite its extension.
  for (const char* name : {"a.txt", "b.LRC", "c.ini", "d.doc", ".hidden.txt"}) {
    test::WriteFile(dir_ / name, "x");
  }
  Start();
  for (const TFileListBox* files : {form_->SFileLB, form_->DFileLB}) {
    EXPECT_EQ(files->Directory(), dir_.path());
    EXPECT_EQ(files->Mask(), "*.txt;*.lrc;*.ini");
    EXPECT_EQ(files->count(), 3);
  }
  EXPECT_EQ(form_->SDirectoryLB->Directory(), dir_.path());
  EXPECT_EQ(form_->DDirectoryLB->Directory(), dir_.path());
  EXPECT_TRUE(form_->STxtCheckBox->isChecked());
  EXPECT_TRUE(form_->DTxtCheckBox->isChecked());
  EXPECT_EQ(test::Text(form_->SSumLB), "文件总数: 3");
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 3");
}

TEST_F(Panels, FilterSwitchesMaskAndCountOfItsOwnPanel) {
  for (const char* name : {"a.txt", "b.LRC", "c.ini", "d.doc"}) test::WriteFile(dir_ / name, "x");
  Start();
  form_->STxtCheckBox->click();
  EXPECT_EQ(form_->SFileLB->Mask(), "*.*");
  EXPECT_EQ(form_->SFileLB->count(), 4);
  EXPECT_EQ(test::Text(form_->SSumLB), "文件总数: 4");
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 3");

  form_->DTxtCheckBox->setChecked(false);
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 4");
  form_->DTxtCheckBox->setChecked(true);
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 3");
}

TEST_F(Panels, FilterSetToItsOwnStateReadsNothing) {
  test::WriteFile(dir_ / "a.txt", "x");
  Start();
  test::WriteFile(dir_ / "b.txt", "x");
  // The box is already checked, so this changes nothing and the count stays 1 although b.txt now
  // exists.
  form_->STxtCheckBox->setChecked(true);
  EXPECT_EQ(form_->SFileLB->count(), 1);
  EXPECT_EQ(test::Text(form_->SSumLB), "文件总数: 1");

  // Only a change of mask or directory lists the new file.
  form_->STxtCheckBox->setChecked(false);
  form_->STxtCheckBox->setChecked(true);
  EXPECT_EQ(test::Text(form_->SSumLB), "文件总数: 2");
}

TEST_F(Panels, MovingADirectoryListShowsTheNewCount) {
  test::WriteFile(dir_ / "a.txt", "x");
  ASSERT_EQ(::mkdir((dir_ / "empty").c_str(), 0755), 0);
  Start();
  ASSERT_TRUE(form_->DDirectoryLB->SetDirectory(dir_ / "empty"));
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 0");
  // The subdirectory is not counted as a file, so the parent still shows only a.txt.
  EXPECT_EQ(test::Text(form_->SSumLB), "文件总数: 1");
  ASSERT_TRUE(form_->SDirectoryLB->SetDirectory(dir_ / "empty"));
  EXPECT_EQ(test::Text(form_->SSumLB), "文件总数: 0");
}

TEST_F(Panels, ChangingTheDriveUpdatesThatPanelsCount) {
  const std::string volume = dir_ / "volume";
  ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
  const test::TmpfsMount mount(volume, "size=1m");
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  // Written after the mount, which would otherwise hide them beneath it.
  test::WriteFile(volume + "/a.lrc", "x");
  test::WriteFile(volume + "/b.txt", "x");
  Start();
  form_->SDriveCB->SetDrive(volume);
  EXPECT_EQ(form_->SFileLB->Directory(), volume);
  EXPECT_EQ(test::Text(form_->SSumLB), "文件总数: 2");
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 0");
  // form_ belongs to the fixture and would outlive the local mount, so the window is destroyed
  // here, while the volume is still mounted.
  form_.reset();
}

}  // namespace
