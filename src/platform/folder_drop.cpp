#include "platform/folder_drop.h"

#include <sys/stat.h>

#include <QAbstractItemView>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "listing/path.h"
#include "platform/beep.h"
#include "platform/directory_list_box.h"

namespace platform {
namespace {

// Takes drags of local paths on a view's viewport, for a directory list.
class FolderDropFilter : public QObject {
 public:
  FolderDropFilter(QObject* parent, TDirectoryListBox* directories)
      : QObject(parent), directories_(directories) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (TakeAs(drag)) {
          drag->accept();
        } else {
          drag->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::string path = drop->mimeData() ? DroppedPath(*drop->mimeData()) : "";
        if (!TakeAs(drop) || path.empty()) {
          drop->ignore();
          return true;
        }
        drop->accept();
        if (!directories_->SetDirectory(DroppedFolder(path))) Beep();
        return true;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  // Sets the drop action to a link or a copy where the drag offers one; false
  // when the drag carries no local path or offers neither.
  static bool TakeAs(QDropEvent* event) {
    if (!event->mimeData() || DroppedPath(*event->mimeData()).empty()) return false;
    for (const Qt::DropAction action : {Qt::LinkAction, Qt::CopyAction}) {
      if (event->possibleActions() & action) {
        event->setDropAction(action);
        return true;
      }
    }
    return false;
  }

  TDirectoryListBox* directories_;
};

}  // namespace

std::string DroppedPath(const QMimeData& data) {
  // The list's own bytes: a URL's percent-encoded path keeps every byte, where
  // QUrl::toLocalFile would turn those that are not UTF-8 into U+FFFD.
  for (const QByteArray& line : data.data(QStringLiteral("text/uri-list")).split('\n')) {
    const QByteArray entry = line.trimmed();
    if (entry.isEmpty() || entry.startsWith('#')) continue;
    const QUrl url = QUrl::fromEncoded(entry);
    if (!url.isValid() || !url.isLocalFile()) continue;
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) continue;
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (path.startsWith('/')) return path.toStdString();
  }
  return {};
}

std::string DroppedFolder(const std::string& path) {
  const std::string clean = listing::CleanPath(path);
  struct stat status;
  if (::stat(clean.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return clean;
  return listing::ParentPath(clean);
}

void AcceptFolderDrops(QAbstractItemView* view, TDirectoryListBox* directories) {
  view->setAcceptDrops(true);
  view->viewport()->setAcceptDrops(true);
  view->viewport()->installEventFilter(new FolderDropFilter(view, directories));
}

}  // namespace platform
