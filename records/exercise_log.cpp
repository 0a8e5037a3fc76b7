#include "exercise_log.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>

namespace {

constexpr const char* kAccessDenied = "File access denied";
constexpr const char* kNotFound = "File not found";
constexpr const char* kIoError = "I/O error ";

std::string messageFor(int errnoValue) {
  switch (errnoValue) {
    case EACCES:
    case EPERM:
    case EROFS:
      return kAccessDenied;
    case ENOENT:
      return kNotFound;
    default:
      return kIoError + std::to_string(errnoValue);
  }
}

// A last line without its line end (the log was edited by hand, or written by another program)
// is ended before the block, so the block's first line starts a line of its own. A lone CR is
// half of ours and gets its LF.
std::string missingLineEnd(int fd, off_t size) {
  char last = '\n';
  if (size <= 0 || pread(fd, &last, 1, size - 1) != 1 || last == '\n') return "";
  return last == '\r' ? "\n" : std::string(kLogLineEnd);
}

}  // namespace

FileError::FileError(int errnoValue)
    : std::runtime_error(messageFor(errnoValue)), code_(errnoValue) {}

std::string toGbk(std::string_view utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw FileError(errno);
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  const int err = errno;
  iconv_close(cd);
  // A character GBK cannot hold would leave a line the user never saw; refuse the block.
  if (rc == static_cast<size_t>(-1)) throw FileError(err);
  out.resize(out.size() - outLeft);
  return out;
}

std::optional<std::string> fromGbk(std::string_view gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // A GBK character of two bytes is at most three in UTF-8.
  std::string out(gbk.size() * 3 / 2 + 4, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

struct ExerciseLog::Impl {
  std::filesystem::path file;
  Clock clock;
  int fd = -1;
  std::string block;  // GBK bytes waiting for the one append
  std::string dateLine;
  std::chrono::system_clock::time_point paperTime;

  void open(int flags) {
    if (fd >= 0) throw std::logic_error("exercise log block already open");
    int f = ::open(file.c_str(), flags | O_RDWR | O_APPEND | O_CLOEXEC, 0666);
    // A log that may be written but not read still takes blocks; its last line goes unchecked.
    if (f < 0 && errno == EACCES)
      f = ::open(file.c_str(), flags | O_WRONLY | O_APPEND | O_CLOEXEC, 0666);
    if (f < 0) throw FileError(errno);
    const auto deadline = std::chrono::steady_clock::now() + kLogLockWait;
    while (flock(f, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      if (err == EINTR) continue;
      if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
        ::close(f);
        throw FileError(err == EWOULDBLOCK ? EACCES : err);
      }
      std::this_thread::sleep_for(kLogLockPoll);
    }
    fd = f;
    block.clear();
  }

  void line(const std::string& utf8) {
    if (fd < 0) throw std::logic_error("exercise log block not open");
    block += toGbk(utf8);
    block += kLogLineEnd;
  }

  // Dropping a block closes the file, and closing the descriptor releases the lock.
  void drop() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    block.clear();
  }

  void commit() {
    if (fd < 0) throw std::logic_error("exercise log block not open");
    const off_t before = lseek(fd, 0, SEEK_END);
    const std::string bytes = missingLineEnd(fd, before) + block;
    const char* p = bytes.data();
    size_t left = bytes.size();
    int err = 0;
    while (left > 0) {
      const ssize_t n = ::write(fd, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
    if (err == 0 && fsync(fd) != 0 && errno != EINVAL) err = errno;
    if (err != 0) {
      // Cut back a partial block so the file keeps only whole blocks.
      if (before >= 0 && ftruncate(fd, before) == 0) fsync(fd);
      drop();
      throw FileError(err);
    }
    const int f = fd;
    fd = -1;
    block.clear();
    if (::close(f) != 0) throw FileError(errno);
  }
};

ExerciseLog::ExerciseLog(std::filesystem::path file, Clock clock)
    : impl_(std::make_unique<Impl>()) {
  impl_->file = std::move(file);
  impl_->clock = clock ? std::move(clock) : Clock(std::chrono::system_clock::now);
}

ExerciseLog::~ExerciseLog() { impl_->drop(); }

std::filesystem::path ExerciseLog::defaultPath() { return std::filesystem::path(kLogFileName); }

void ExerciseLog::beginPaper() {
  impl_->open(O_CREAT);
  const auto now = impl_->clock();
  const std::string dateLine = formatLogDate(now);
  impl_->line(dateLine);
  impl_->paperTime = now;
  impl_->dateLine = dateLine;
}

const std::filesystem::path& ExerciseLog::file() const { return impl_->file; }
const std::string& ExerciseLog::dateLine() const { return impl_->dateLine; }
std::chrono::system_clock::time_point ExerciseLog::paperTime() const { return impl_->paperTime; }

void ExerciseLog::writeQuestion(const std::string& text) { impl_->line(text); }

void ExerciseLog::endPaper() {
  impl_->line("");
  impl_->commit();
}

void ExerciseLog::beginHandIn() { impl_->open(0); }

void ExerciseLog::writeHandIn(const std::string& score, const std::string& minutes,
                              const std::string& seconds) {
  impl_->line(logScoreLine(score));
  impl_->line(logTimeLine(minutes, seconds));
  impl_->line("");
  impl_->commit();
}
