// The family's list watched on disk: a child added, renamed or removed by another program (the
// command line's --add-child, a second book) shows in an open book without a restart.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

class QFileSystemWatcher;

class ChildrenWatch : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSettleMs = 150;  // lets a list being replaced come to rest

  // `file`: the list, children.json; it and its folder may not be there yet.
  explicit ChildrenWatch(QString file, QObject* parent = nullptr);

  // The list as it is now has been read: only a change after this one is told.
  void takeAsRead();

 signals:
  void changed();  // the list is another than the one read last: read it again

 private:
  void watchAgain();  // the file, its folder, or the nearest folder above that is there

  // What the list's content is known by: which file it is, its size and modification time.
  struct Stamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t writtenNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  [[nodiscard]] Stamp stamp() const;

  QString file_;
  QFileSystemWatcher* watcher_;
  QTimer settle_;
  Stamp read_;
};
