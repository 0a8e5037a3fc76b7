// Exclusive flocks the family's small files are changed under, waited for a few seconds rather
// than forever. Plain C++, for the records that link no Qt too.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

// Takes an exclusive flock on `fd`, waiting up to `wait`: 0, or the errno (EWOULDBLOCK when
// another program held it all that time).
[[nodiscard]] inline int lockWaiting(int fd, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return err;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}

// A lock on a child's folder itself, so no lock file is left beside the records. Held until
// destroyed; error() is 0 while held.
class FolderLock {
 public:
  FolderLock(const char* folder, std::chrono::milliseconds wait)
      : fd_(::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    error_ = fd_ < 0 ? errno : lockWaiting(fd_, wait);
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  [[nodiscard]] int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};
