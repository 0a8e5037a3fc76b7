#include "children_watch.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

ChildrenWatch::ChildrenWatch(QString file, QObject* parent)
    : QObject(parent), file_(std::move(file)), watcher_(new QFileSystemWatcher(this)) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  // The list is replaced whole (a new file renamed over it), which its folder sees; the settings
  // beside it change there too, and are told apart by the list's own stamp.
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
  connect(&settle_, &QTimer::timeout, this, [this] {
    watchAgain();
    const Stamp now = stamp();
    if (now == read_) return;
    read_ = now;
    emit changed();
  });
  watchAgain();
  takeAsRead();
}

void ChildrenWatch::takeAsRead() { read_ = stamp(); }

void ChildrenWatch::watchAgain() {
  QStringList paths;
  if (QFileInfo(file_).isFile()) paths << file_;
  // The folder, or while it is not there yet the nearest one above it that is.
  QString folder = QFileInfo(file_).absolutePath();
  while (!QFileInfo(folder).isDir()) {
    const QString above = QFileInfo(folder).absolutePath();
    if (above == folder) break;
    folder = above;
  }
  paths << folder;
  const QStringList watched = watcher_->files() + watcher_->directories();
  for (const QString& path : watched)
    if (!paths.contains(path)) watcher_->removePath(path);
  for (const QString& path : paths)
    if (!watched.contains(path)) watcher_->addPath(path);
}

ChildrenWatch::Stamp ChildrenWatch::stamp() const {
  struct stat st {};
  if (stat(QFile::encodeName(file_).constData(), &st) != 0) return {};
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}
