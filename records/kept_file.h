// Writing the family's own small files (the children's list, a child's settings): whoever runs
// the program, root too, a file is judged by its mode bits and its owner, never by whether a
// write would succeed; a file rewritten keeps its group and mode; a read-change-write of a file
// that several programs may change at once holds a lock.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>

// Why an existing file may not be replaced: no write bit for anyone (someone made it read-only),
// or another user owns it. A missing file has none.
enum class ReplaceBar { kNone, kReadOnly, kOthers };
[[nodiscard]] ReplaceBar replaceBar(const QString& file);

// Puts `bytes` in place of `file` (a link's target) through a new file in the same folder,
// flushed before it is renamed over the old one. It keeps the old file's owner, group and mode
// (the mode within `modeMask`); a new file gets `newMode` less the umask and, made by root, the
// owner of its folder. Returns 0, or the errno of what failed (the old file is then untouched).
[[nodiscard]] int replaceFile(const QString& file, const QByteArray& bytes, mode_t newMode,
                              mode_t modeMask = 07777);

// Makes `folder` and the folders missing above it. Each folder root makes is given the owner of
// the folder it is made in, so root working in a user's home leaves nothing the user cannot use.
// False when a folder could not be made.
[[nodiscard]] bool makeFolders(const QString& folder);

// An exclusive flock on `file` (made if missing, given to the folder's owner when root makes
// it), waited for a few seconds. Held until destroyed; error() is 0 while held.
class FileLock {
 public:
  explicit FileLock(const QString& file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  [[nodiscard]] int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};
