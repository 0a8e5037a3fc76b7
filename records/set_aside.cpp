/*
 * Turns a paper into a one-line key and keeps a folder's list of such keys in a text file that is
 * read whole and replaced whole. Reading gives a set of keys and a problem sentence, while writing
 * throws SetAsideError; both go through readKeys, so they judge the file by the same header, type
 * and size. A change keeps a fixed order: take the folder lock, check what may not be written,
 * read the keys, change the list, write a temporary file and rename it over the old one. Nothing
 * is cached between calls, so a line removed by hand shows at the next read.
 */
#include "set_aside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "folder_lock.h"

namespace {

// The first line says whose the file is: a file without it is never taken or written.
constexpr std::string_view kHeader =
    "# 算灵宝：这些试卷不算，成绩册、错题本、熟练度和全家都不计入。每行一张：出题时间和题目的"
    "指纹。删掉一行，那张就又算了。";
// Two findings have two wordings each: kNotOurs and kNotAFile are thrown when a mark is to be
// written, kForeign and kStrange are reported when marks are only read, and so add that the papers
// still count.
constexpr const char* kNotOurs = "不算的试卷.txt 不是算灵宝写的，程序不会改动它";
constexpr const char* kNotAFile = "不算的试卷.txt 不是普通文件，程序不会改动它";
constexpr const char* kReadOnly = "不算的试卷.txt 是只读的";
constexpr const char* kOtherUser = "不算的试卷.txt 属于别的用户";
constexpr const char* kFolderReadOnly = "文件夹 %s 是只读的";
constexpr const char* kFolderGone = "找不到文件夹 %s";
constexpr const char* kNoPermission = "没有权限";
constexpr const char* kDiskFull = "磁盘已满";
constexpr const char* kDiskReadOnly = "磁盘是只读的";
constexpr const char* kOtherError = "出错了（错误号 %s）";
constexpr const char* kUnreadable = "不算的试卷.txt 读不出来（%s），里面的试卷这次照样算";
constexpr const char* kBusy = "不算的试卷.txt 正在被另一个成绩册修改，请稍后再试";
constexpr const char* kForeign = "不算的试卷.txt 不是算灵宝写的，里面的试卷照样算";
constexpr const char* kStrange = "不算的试卷.txt 不是普通文件，里面的试卷照样算";
// Far more than a family's papers set aside: anything larger is not ours.
constexpr off_t kLargest = 4 << 20;

// The first snprintf only measures; the second fills a buffer one byte longer for the closing NUL,
// which the last resize drops. One value is passed, so a pattern holds exactly one %s. A negative
// size, snprintf's failure, gives an empty string.
std::string formatted(const char* pattern, const std::string& value) {
  const int size = std::snprintf(nullptr, 0, pattern, value.c_str());
  std::string out(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
  std::snprintf(out.data(), out.size(), pattern, value.c_str());
  out.resize(static_cast<std::size_t>(std::max(size, 0)));
  return out;
}

// An error without a clause of its own is shown by number: EIO, 5 on Linux, becomes 出错了（错误号 5）.
std::string reasonOf(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return kNoPermission;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EROFS:
      return kDiskReadOnly;
    default:
      return formatted(kOtherError, std::to_string(err));
  }
}

void stripCr(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

// kForeign includes an empty file, kNotAFile one larger than kLargest. Keys are added only on the
// way to kOurs, because the header is checked before the first of them.
enum class Read { kAbsent, kOurs, kForeign, kNotAFile, kUnreadable };

// The keys in file order. Opened without waiting, so that a pipe in its place never holds a
// reader up.
Read readKeys(const std::filesystem::path& file, std::vector<std::string>& keys, int& err) {
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return err == ENOENT ? Read::kAbsent : Read::kUnreadable;
  }
  struct stat st {};
  // fstat asks about the descriptor already open, so the answer holds for the bytes read below
  // even if the name is given to another file meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargest) {
    close(fd);
    return Read::kNotAFile;
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      close(fd);
      return Read::kUnreadable;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  std::size_t at = 0;
  bool first = true;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    // When the last line has no newline, end is bytes.size() and at lands one past it, which ends
    // the loop with that line still taken.
    at = end + 1;
    stripCr(line);
    if (first) {
      // Compared byte for byte once the CR is gone: a file saved with CRLF endings is still ours,
      // but a changed character or a byte order mark in front makes it foreign.
      if (line != kHeader) return Read::kForeign;
      first = false;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    // A key listed twice is kept once, so erasing one entry in markSetAside is enough to count the
    // paper again.
    if (std::find(keys.begin(), keys.end(), line) == keys.end()) keys.push_back(line);
  }
  return first ? Read::kForeign : Read::kOurs;
}

bool anyWriteBit(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

// What may not be written, by the mode bits as well as by access(): root passes access() on
// anything.
std::optional<std::string> refusal(const std::filesystem::path& folder,
                                   const std::filesystem::path& file, struct stat* existing) {
  struct stat dir {};
  const std::filesystem::path where = folder.empty() ? "." : folder;
  if (stat(where.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
    return formatted(kFolderGone, where.string());
  if (!anyWriteBit(dir.st_mode) || access(where.c_str(), W_OK) != 0)
    return formatted(kFolderReadOnly, where.string());
  // lstat sees a symbolic link as the link itself, which is then refused as not a regular file,
  // although readKeys would follow it. An st_mode of 0 tells markSetAside that there is no file
  // yet; an existing one has its type bits set.
  if (lstat(file.c_str(), existing) != 0) {
    if (errno != ENOENT) return reasonOf(errno);
    existing->st_mode = 0;
    return std::nullopt;
  }
  if (!S_ISREG(existing->st_mode)) return std::string(kNotAFile);
  // Renaming over a file asks for rights on the folder, not on the file, so without these two
  // checks another user's file or a read-only one could be replaced.
  if (existing->st_uid != geteuid()) return std::string(kOtherUser);
  if ((existing->st_mode & S_IWUSR) == 0) return std::string(kReadOnly);
  return std::nullopt;
}

std::uint64_t fingerprint(const std::vector<std::string>& questions) {
  // FNV-1a: the same on every machine and every run.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  auto take = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  };
  for (const std::string& q : questions) {
    for (const char c : q) take(static_cast<unsigned char>(c));
    // The newline closes each question, so the lists {"1", "23"} and {"12", "3"} feed different
    // bytes into the hash.
    take('\n');
  }
  return hash;
}

// The new file beside the old one, then renamed over it: a reader sees the old file or the new.
void writeWhole(const std::filesystem::path& folder, const std::filesystem::path& file,
                const std::string& bytes, mode_t mode) {
  // In the same folder because rename() cannot cross file systems. mkstemp replaces the six X in
  // place, so temp then holds the real name.
  std::string temp = (folder / ".不算的试卷.txt.XXXXXX").string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw SetAsideError(reasonOf(errno));
  // Takes the error by value, since close() and unlink() may overwrite errno before the reason is
  // built.
  auto fail = [&](int err) {
    close(fd);
    unlink(temp.c_str());
    throw SetAsideError(reasonOf(err));
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file as 0600, so the wanted mode is set here, unaffected by the umask. The
  // fsync comes before the rename so that the final name is not given to data still waiting to
  // reach the disk.
  if (fchmod(fd, mode) != 0 || fsync(fd) != 0) fail(errno);
  // Does not go through fail(), which would close the descriptor a second time.
  if (close(fd) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    throw SetAsideError(reasonOf(err));
  }
  if (rename(temp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    throw SetAsideError(reasonOf(err));
  }
}

}  // namespace

std::string setAsideKey(std::string_view dateLine, const std::vector<std::string>& questions) {
  // Sixteen hex digits and the NUL; zeros on the left keep the width the same for small hashes.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(fingerprint(questions)));
  std::string key(dateLine);
  key += '\t';
  key += hex;
  return key;
}

std::string setAsideKey(const KeptPaper& paper) {
  std::vector<std::string> questions;
  questions.reserve(paper.answers.size());
  for (const KeptAnswer& a : paper.answers) questions.push_back(a.question);
  return setAsideKey(paper.dateLine, questions);
}

bool SetAsideMarks::mayHold(std::string_view dateLine) const {
  std::string prefix(dateLine);
  prefix += '\t';
  // Keys that start with the prefix sort at or after it and stand together, so the first key not
  // below it settles the question.
  const auto it = keys.lower_bound(prefix);
  return it != keys.end() && it->starts_with(prefix);
}

std::filesystem::path setAsideFileIn(const std::filesystem::path& folder) {
  return folder / kSetAsideFileName;
}

SetAsideMarks readSetAside(const std::filesystem::path& folder) {
  SetAsideMarks marks;
  std::vector<std::string> keys;
  int err = 0;
  try {
    switch (readKeys(setAsideFileIn(folder), keys, err)) {
      case Read::kAbsent:
        break;
      case Read::kOurs:
        marks.keys.insert(keys.begin(), keys.end());
        break;
      case Read::kForeign:
        marks.problem = kForeign;
        break;
      case Read::kNotAFile:
        marks.problem = kStrange;
        break;
      case Read::kUnreadable:
        marks.problem = formatted(kUnreadable, reasonOf(err));
        break;
    }
  } catch (const std::exception&) {
    // Whatever was thrown is told as ENOMEM, and a partly filled set is emptied so that the
    // problem never comes with some of the marks.
    marks.keys.clear();
    marks.problem = formatted(kUnreadable, reasonOf(ENOMEM));
  }
  return marks;
}

namespace {

// Two books marking at once in one folder: each read-change-write waits for the one before it.
constexpr auto kLockWait = std::chrono::seconds(10);

}  // namespace

void markSetAside(const std::filesystem::path& folder, const std::string& key, bool aside) {
  // A folder that cannot be opened is told by the refusals below.
  const FolderLock lock(folder.empty() ? "." : folder.c_str(), kLockWait);
  if (lock.error() == EWOULDBLOCK) throw SetAsideError(kBusy);
  const std::filesystem::path file = setAsideFileIn(folder);
  struct stat existing {};
  if (const std::optional<std::string> refused = refusal(folder, file, &existing))
    throw SetAsideError(*refused);
  std::vector<std::string> keys;
  int err = 0;
  switch (readKeys(file, keys, err)) {
    case Read::kAbsent:
      if (!aside) return;  // nothing was set aside
      break;
    case Read::kOurs:
      break;
    case Read::kForeign:
      throw SetAsideError(kNotOurs);
    case Read::kNotAFile:
      throw SetAsideError(kNotAFile);
    case Read::kUnreadable:
      throw SetAsideError(reasonOf(err));
  }
  const auto at = std::find(keys.begin(), keys.end(), key);
  // Equal truth values mean nothing to do, and the file is left untouched. Past this line, at
  // points to a real entry whenever aside is false.
  if (aside == (at != keys.end())) return;  // already so
  if (aside)
    keys.push_back(key);
  else
    keys.erase(at);
  // Built from the keys alone: blank lines and further # lines of the old file are not carried
  // over, and CRLF endings become plain newlines.
  std::string bytes(kHeader);
  bytes += '\n';
  for (const std::string& k : keys) bytes += k + '\n';
  // A file rewritten keeps its mode; a new one is readable by the family, as the log is.
  const mode_t mode = existing.st_mode != 0 ? (existing.st_mode & 07777) : 0644;
  writeWhole(folder.empty() ? "." : folder, file, bytes, mode);
}
