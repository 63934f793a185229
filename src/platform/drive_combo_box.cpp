/*
 * Offers the mounted volumes and keeps the selection in step with the linked directory list. A
 * user's choice goes through Choose, which only asks the list to move; the list's DirectoryMoved
 * signal then brings FollowDirectory, which records the directory and sets the selection. roots_
 * holds the mount path of each combo box row at the same index, so the two must be filled and
 * cleared together. ReadVolumes does this with signals blocked, and Choose listens to activated,
 * which setCurrentIndex does not send, so the two directions do not set each other off.
 */
#include "platform/drive_combo_box.h"

#include <QAccessibleWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "listing/mounts.h"
#include "listing/path.h"
#include "platform/directory_list_box.h"
#include "platform/shown_name.h"

namespace {

struct Volume {
  std::string root;
  QString label;
};

std::vector<Volume> MountedVolumes() {
  std::vector<Volume> volumes;
  for (const listing::MountPoint& mount : listing::ReadMountPoints()) {
    if (!listing::IsVolume(mount)) continue;
    volumes.push_back({mount.path, platform::ShownName(listing::VolumeLabel(mount))});
  }
  // The root is added when no listed mount gives it, so the result is never empty.
  if (std::none_of(volumes.begin(), volumes.end(), [](const Volume& v) { return v.root == "/"; })) {
    volumes.push_back({"/", {}});
  }
  // false sorts before true, so "/" comes first whatever the other paths are.
  const auto order = [](const Volume& v) { return std::make_pair(v.root != "/", v.root); };
  std::sort(volumes.begin(), volumes.end(),
            [&](const Volume& a, const Volume& b) { return order(a) < order(b); });
  // Sorting has put equal mount paths side by side, as unique needs, and one row is kept for each.
  volumes.erase(std::unique(volumes.begin(), volumes.end(),
                            [](const Volume& a, const Volume& b) { return a.root == b.root; }),
                volumes.end());
  return volumes;
}

// What a screen reader is told of a drive selector: its accessible name as its
// name (the platform's combo box gives its shown text as its name on Linux) and
// the file system shown as its value.
class DriveSelectorAccessible : public QAccessibleWidget {
 public:
  explicit DriveSelectorAccessible(QWidget* widget)
      : QAccessibleWidget(widget, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    const auto* selector = static_cast<const QComboBox*>(widget());
    // An empty accessible name falls through to the shown text, so that the selector still has a
    // name.
    if (t == QAccessible::Name && !selector->accessibleName().isEmpty()) {
      return selector->accessibleName();
    }
    if (t == QAccessible::Value || t == QAccessible::Name) return selector->currentText();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* DriveSelectorAccessibleFactory(const QString& class_name, QObject* object) {
  // Returning null for other classes leaves them to Qt's remaining factories.
  if (class_name == QLatin1String("TDriveComboBox") && object && object->isWidgetType()) {
    return new DriveSelectorAccessible(static_cast<QWidget*>(object));
  }
  return nullptr;
}

}  // namespace

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
  // The static's initializer runs once per process, however many selectors are made.
  static const bool factory_installed = [] {
    QAccessible::installFactory(DriveSelectorAccessibleFactory);
    return true;
  }();
  (void)factory_installed;
  ReadVolumes();
  connect(this, &QComboBox::activated, this, &TDriveComboBox::Choose);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* dir_list) {
  // Without this the selector would go on following the former list.
  if (dir_list_) disconnect(dir_list_, nullptr, this, nullptr);
  dir_list_ = dir_list;
  if (!dir_list_) return;
  connect(dir_list_, &TDirectoryListBox::DirectoryMoved, this, &TDriveComboBox::FollowDirectory);
  FollowDirectory();
}

std::string TDriveComboBox::Drive() const {
  const int index = currentIndex();
  return index >= 0 ? roots_[static_cast<std::size_t>(index)] : std::string();
}

void TDriveComboBox::SetDrive(std::string_view root) {
  // Cleaning lets "/home/" match the stored "/home"; a path that is no listed root does nothing.
  const auto it = std::find(roots_.begin(), roots_.end(), listing::CleanPath(root));
  if (it != roots_.end()) Choose(static_cast<int>(it - roots_.begin()));
}

void TDriveComboBox::ReadAgain() {
  ReadVolumes();
  if (dir_list_) FollowDirectory();
}

void TDriveComboBox::showPopup() {
  // Read before the popup opens, so that it shows the current mounts; the volume shown stays
  // selected if it is still mounted.
  ReadVolumes();
  QComboBox::showPopup();
}

void TDriveComboBox::ReadVolumes() {
  // Taken before the clearing below, since Drive reads both the current index and roots_.
  const std::string shown = Drive();
  const QSignalBlocker quiet(this);
  clear();
  roots_.clear();
  const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
  for (const Volume& volume : MountedVolumes()) {
    QString text = platform::ShownName(volume.root);
    if (!volume.label.isEmpty()) text += QStringLiteral(" (%1)").arg(volume.label);
    addItem(icon, text);
    roots_.push_back(volume.root);
  }
  const auto it = std::find(roots_.begin(), roots_.end(), shown);
  // A volume that has gone gives way to row 0, which is "/".
  setCurrentIndex(it != roots_.end() ? static_cast<int>(it - roots_.begin()) : 0);
}

// The volume of path is the longest root that holds it: with "/" and "/home", "/home/a" lies
// within both and the longer "/home" wins. Gives -1 when no root holds path.
int TDriveComboBox::VolumeOf(const std::string& path) const {
  int best = -1;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    if (listing::IsWithin(path, roots_[i]) &&
        (best < 0 || roots_[i].size() > roots_[best].size())) {
      best = static_cast<int>(i);
    }
  }
  return best;
}

void TDriveComboBox::Choose(int index) {
  if (!dir_list_ || index < 0 || index >= static_cast<int>(roots_.size())) return;
  const std::string& root = roots_[static_cast<std::size_t>(index)];
  const auto visited = last_visited_.find(root);
  // The root is tried only when nothing was visited there yet or the remembered directory can no
  // longer be listed, for example because it was deleted.
  const bool moved = (visited != last_visited_.end() && dir_list_->SetDirectory(visited->second)) ||
                     dir_list_->SetDirectory(root);
  if (!moved) FollowDirectory();  // show the file system the list is still on
}

void TDriveComboBox::FollowDirectory() {
  const std::string& directory = dir_list_->Directory();
  const int index = VolumeOf(directory);
  if (index < 0) return;
  // Runs on moves within a volume too, so the entry holds the latest directory there and not just
  // the one it was entered by.
  last_visited_[roots_[static_cast<std::size_t>(index)]] = directory;
  const QSignalBlocker quiet(this);
  setCurrentIndex(index);
}
