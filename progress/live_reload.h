// The log read again while 算灵宝 writes it: a watch on the file, the answer store beside it and
// their folder, a short wait for a block being appended to settle, and the selected paper found
// again in the new read.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "log_reader.h"

class QFileSystemWatcher;

class LiveReload : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSettleMs = 150;  // lets a block that is being appended finish

  explicit LiveReload(QObject* parent = nullptr);

  // Watches this file and the answer store beside it (and their folder, where they appear or are
  // replaced) from now on; a change still settling for the file before is dropped, and so is the
  // paper remembered.
  void watch(const QString& path);

  // Before a read: the paper to select again once it is done (-1: none).
  void rememberSelection(const LogContents& log, int paper);
  // After the read: where the remembered paper is now, or -1 when it is gone or none was
  // remembered.
  [[nodiscard]] int rememberedPaper(const LogContents& log) const;
  // A read asked for from elsewhere sees the files as they are now: no second read for them.
  void readingNow();

 signals:
  void settled();  // the file has changed and come to rest: read it again

 private:
  QFileSystemWatcher* watcher_;
  QTimer settle_;
  // What a file's content is known by: which file it is, its size and modification time. A change
  // of owner or mode alone (SQLite gives a root reader's -wal and -shm to the store's owner on
  // every read) leaves it as it is, and reads nothing again.
  struct Stamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 writtenNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  [[nodiscard]] std::vector<Stamp> stamps() const;

  // The log, the store and the store's write-ahead log, where a hand-in's answers land first, and
  // the marks of the papers set aside.
  QStringList files_;
  std::vector<Stamp> lastRead_;       // the stamps when the last read was asked for
  std::uint64_t rememberedLine_ = 0;  // the date line of the remembered paper; 0: none
};
