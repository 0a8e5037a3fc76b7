/*
 * Replaces a file by writing a new one beside it and renaming that over the old, so a reader sees
 * either the old content or the new, never half. replaceFile() neither locks nor asks
 * replaceBar(); a caller that reads, changes and writes has to hold a lock over all three and ask
 * first. Failures come back as errno values, with 0 for success. Where root does the work, new
 * files and folders are handed to the owner of the folder they lie in.
 */
#include "kept_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>

#include "folder_lock.h"

namespace {

constexpr auto kLockWait = std::chrono::seconds(10);

std::string encoded(const QString& path) { return QFile::encodeName(path).toStdString(); }

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives "." for the working directory.
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A file root makes in a user's folder is that user's, so the user can go on using it.
void giveToFolderOwner(int fd, const std::string& path) {
  if (geteuid() != 0) return;
  struct stat folder {};
  if (::stat(folderOf(path).c_str(), &folder) == 0 && folder.st_uid != 0) [[maybe_unused]]
    const int ignored = fchown(fd, folder.st_uid, folder.st_gid);
}

// write() may take only part of the bytes, so it is repeated from where it stopped. On false,
// errno usually holds the reason.
bool writeAll(int fd, const QByteArray& bytes) {
  const char* at = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, static_cast<std::size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    left -= n;
  }
  return true;
}

}  // namespace

// Looks at the mode bits and the owner, not at what the process could do, so root too is barred
// from another user's file. One write bit of any kind is enough. A failed stat bars nothing;
// replaceFile() meets the same error and returns it, or creates the missing file.
ReplaceBar replaceBar(const QString& file) {
  struct stat st {};
  if (::stat(encoded(file).c_str(), &st) != 0) return ReplaceBar::kNone;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return ReplaceBar::kReadOnly;
  if (st.st_uid != geteuid()) return ReplaceBar::kOthers;
  return ReplaceBar::kNone;
}

int replaceFile(const QString& file, const QByteArray& bytes, mode_t newMode, mode_t modeMask) {
  std::string path = encoded(file);
  // Through a symbolic link the target is replaced; renaming onto the link's own path would put a
  // plain file in its place.
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return errno;

  // Process id and serial keep processes and threads apart. A name already taken, perhaps left by
  // a crash, is skipped for the next number because O_EXCL refuses it.
  static std::atomic<unsigned> serial{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = path + ".new-" + std::to_string(getpid()) + '-' + std::to_string(serial++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newMode);
    if (fd < 0 && (errno != EEXIST || attempt > 100)) return errno;
  }
  int err = 0;
  if (exists) {
    // The owner first: changing it may clear mode bits that fchmod then sets again. A group the
    // user is not in cannot be given; the file then has the user's.
    if (old.st_uid != geteuid() || old.st_gid != getegid()) [[maybe_unused]]
      const int ignored = fchown(fd, old.st_uid, old.st_gid);
    // Keeps the old permissions less what modeMask takes away: 0644 under a mask of 0600 becomes
    // 0600. Unlike open(), fchmod ignores the umask.
    if (fchmod(fd, old.st_mode & 07777 & modeMask) != 0) err = errno;
  } else {
    giveToFolderOwner(fd, path);
  }
  if (err == 0 && !writeAll(fd, bytes)) err = errno ? errno : EIO;
  // The bytes must be on disk before the rename, or a crash could leave the name pointing at an
  // incomplete file. EINVAL means the file cannot be synced, which is no failure to write.
  if (err == 0 && fsync(fd) != 0 && errno != EINVAL) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return err;
  }
  // The rename itself on disk, so a crash right after keeps the new file.
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failures from here on are not reported, as the new file is already in place.
  if (folder >= 0) {
    fsync(folder);
    ::close(folder);
  }
  return 0;
}

// Makes the missing parents first, by recursion that ends at an existing folder, or at the root,
// which is its own parent.
bool makeFolders(const QString& folder) {
  const QString path = QFileInfo(folder).absoluteFilePath();
  if (QFileInfo(path).isDir()) return true;
  const QString parent = QFileInfo(path).path();
  if (parent == path || !makeFolders(parent)) return false;
  const std::string made = encoded(path);
  // Another program may have made the folder in the meantime, which is fine; a plain file of that
  // name is not.
  if (::mkdir(made.c_str(), 0777) != 0) return errno == EEXIST && QFileInfo(path).isDir();
  struct stat above {};
  if (geteuid() == 0 && ::stat(encoded(parent).c_str(), &above) == 0 && above.st_uid != 0)
      [[maybe_unused]]
    const int ignored = ::chown(made.c_str(), above.st_uid, above.st_gid);
  return true;
}

// Does not throw: error_ tells the caller whether the lock is held, EWOULDBLOCK meaning the wait
// ran out. fd_ is set only once it is held, and the lock file itself stays behind afterwards.
FileLock::FileLock(const QString& file) {
  const std::string path = encoded(file);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A lock file made by another user: reading is enough for flock.
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_uid == 0) giveToFolderOwner(fd, path);
  if (const int err = lockWaiting(fd, kLockWait); err != 0) {
    ::close(fd);
    error_ = err;
    return;
  }
  fd_ = fd;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}
