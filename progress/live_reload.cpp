#include "live_reload.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <algorithm>

#include "kept_match.h"
#include "set_aside.h"

LiveReload::LiveReload(QObject* parent) : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  // The main program appends whole blocks; a change is read again once it has settled.
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    // The log or the store appearing (the first paper, the first hand-in) or replaced shows in
    // its folder.
    for (const QString& file : files_)
      if (!watcher_->files().contains(file) && QFileInfo::exists(file)) settle_.start();
  });
  connect(&settle_, &QTimer::timeout, this, [this] {
    // A file replaced by another (an editor's save) drops out of the watch: take it up again.
    for (const QString& file : files_)
      if (!watcher_->files().contains(file) && QFileInfo(file).isFile()) watcher_->addPath(file);
    std::vector<Stamp> now = stamps();
    if (now == lastRead_) return;
    lastRead_ = std::move(now);
    emit settled();
  });
}

std::vector<LiveReload::Stamp> LiveReload::stamps() const {
  std::vector<Stamp> result;
  for (const QString& file : files_) {
    struct stat st {};
    Stamp stamp;
    if (stat(QFile::encodeName(file).constData(), &st) == 0 && st.st_size > 0) {
      stamp = {true, static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino),
               static_cast<qint64>(st.st_size),
               static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    }
    // An empty file holds nothing: a -wal that a read made, or that a writer emptied, is as
    // good as none.
    result.push_back(stamp);
  }
  return result;
}

void LiveReload::watch(const QString& path) {
  settle_.stop();
  rememberedLine_ = 0;
  const QString log = QFileInfo(path).absoluteFilePath();
  const QString store = answerStoreBeside(log);
  files_ = {log, store, store + QStringLiteral("-wal"),
            QDir(QFileInfo(log).absolutePath()).filePath(QString::fromUtf8(kSetAsideFileName))};
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  for (const QString& file : files_)
    if (QFileInfo(file).isFile()) watcher_->addPath(file);
  lastRead_ = stamps();  // the read that follows opening the file sees these
  const QString folder = QFileInfo(log).absolutePath();
  if (QFileInfo(folder).isDir()) watcher_->addPath(folder);
}

void LiveReload::readingNow() { lastRead_ = stamps(); }

void LiveReload::rememberSelection(const LogContents& log, int paper) {
  rememberedLine_ = paper >= 0 && static_cast<std::size_t>(paper) < log.papers.size()
                        ? log.papers[static_cast<std::size_t>(paper)].line
                        : 0;
}

int LiveReload::rememberedPaper(const LogContents& log) const {
  if (rememberedLine_ == 0) return -1;
  const auto& papers = log.papers;
  // The papers entered from paper, in no log (line 0), come after the log's.
  const auto logged = std::partition_point(papers.begin(), papers.end(),
                                           [](const LogPaper& p) { return p.line != 0; });
  const auto it =
      std::lower_bound(papers.begin(), logged, rememberedLine_,
                       [](const LogPaper& p, std::uint64_t line) { return p.line < line; });
  return it != logged && it->line == rememberedLine_ ? static_cast<int>(it - papers.begin()) : -1;
}
