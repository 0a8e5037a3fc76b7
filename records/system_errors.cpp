/*
 * Translates failure reasons through one table, looked up by errno or by exact English text. What
 * the table lacks is passed on in the system's or library's own words, so a caller gets a text
 * either way.
 */
#include "system_errors.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace {

struct Reason {
  int err;
  std::string_view english;  // glibc's text, which is also Qt's
  std::string_view chinese;
};

constexpr std::array<Reason, 10> kReasons = {{
    {ENOENT, "No such file or directory", "没有这个文件或文件夹"},
    {EACCES, "Permission denied", "没有权限"},
    {EPERM, "Operation not permitted", "不允许这样做"},
    {EROFS, "Read-only file system", "磁盘是只读的"},
    {ENOSPC, "No space left on device", "磁盘满了"},
    {EISDIR, "Is a directory", "这是一个文件夹"},
    {ENOTDIR, "Not a directory", "路径里有一项不是文件夹"},
    {EEXIST, "File exists", "文件已经存在"},
    {EDQUOT, "Disk quota exceeded", "磁盘配额用完了"},
    {EIO, "Input/output error", "读写磁盘出错"},
}};

// QSaveFile's words for a file it may not replace: "Existing file %1 is not writable".
constexpr std::string_view kNotWritableStart = "Existing file ";
constexpr std::string_view kNotWritableEnd = " is not writable";
constexpr std::string_view kNotWritableBefore = "文件 ";
constexpr std::string_view kNotWritableAfter = " 已经存在，不能写入";

}  // namespace

std::string errnoReason(int err) {
  for (const Reason& r : kReasons)
    if (r.err == err) return std::string(r.chinese);
  return std::strerror(err);
}

std::string reasonInChinese(std::string_view reason) {
  for (const Reason& r : kReasons)
    if (r.english == reason) return std::string(r.chinese);
  // The size must exceed 14 + 16 = 30 bytes, so the file name has at least one. "Existing file is
  // not writable" has 29 and matches both ends by sharing a space; without the test the length
  // computed below would wrap around.
  if (reason.size() > kNotWritableStart.size() + kNotWritableEnd.size() &&
      reason.starts_with(kNotWritableStart) && reason.ends_with(kNotWritableEnd)) {
    const std::string_view file =
        reason.substr(kNotWritableStart.size(),
                      reason.size() - kNotWritableStart.size() - kNotWritableEnd.size());
    return std::string(kNotWritableBefore).append(file).append(kNotWritableAfter);
  }
  return std::string(reason);
}
