/*
 * Ties a child's folder to a class and undoes it again. joinClass parses the pasted line, rejects
 * it if it lacks a user or forbids encryption to a remote server, and tries it against the server.
 * Only after that does it write: first the password into libpq's password file, then the link file
 * without the password. readClassLink reads that file back and derives the class's key from it. A
 * failure before the writes therefore leaves both files as they were.
 */
#include "class_link.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "class_error.h"
#include "class_names.h"
#include "class_server.h"

namespace classroom {
namespace {

constexpr const char* kBadLine = "这行班级连接写得不对，请把老师给的那一行整行复制过来：";
constexpr const char* kNoTls =
    "这个服务器不在本机，连接必须加密：请去掉 sslmode=disable/allow/prefer（或改成 "
    "sslmode=require），再加入班级。";
constexpr const char* kNoUser =
    "这行班级连接里没有登录名（user），请把老师给的那一行整行复制过来。";
constexpr const char* kPgpassNotFile =
    "密码文件 %s 不是普通文件，程序不会改动它；请把它改成普通文件，或用 PGPASSFILE 指定另一个。";
constexpr const char* kPgpassMode =
    "密码文件 %s 的权限不是 0600（只有自己能读写），程序不会改动它；请先运行 chmod 600 %s。";
constexpr const char* kPgpassOwner = "密码文件 %s 不属于当前用户，程序不会改动它。";
constexpr const char* kPgpassWrite = "写不进密码文件 %s：%s。";
constexpr const char* kLinkUnread = "读不出这个孩子的班级.ini，请重新加入班级。";
constexpr const char* kLinkWrite = "写不进 %s：%s。";
constexpr const char* kConnKey = "连接=";
constexpr const char* kJoinedKey = "加入时间=";

// The first %s gets `a`, later ones get `b`, or `a` again when `b` is empty. kPgpassMode relies on
// this: it has two slots, is given one path and shows it in both.
std::string format(const char* pattern, const std::string& a, const std::string& b = {}) {
  std::string out;
  int slot = 0;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += slot++ == 0 ? a : (b.empty() ? a : b);
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::map<std::string, std::string> parsed(const std::string& line) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(line.c_str(), &error);
  if (options == nullptr) {
    // Copied before PQfreemem releases it. libpq's messages can quote pieces of the input, as in
    // missing "=" after "abc", and the pasted line may hold a password, so the text goes through
    // withoutQuotedWords before it is shown.
    std::string why = error != nullptr ? error : "";
    PQfreemem(error);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    throw ClassError(kBadLine + withoutQuotedWords(why));
  }
  // Holds just the settings the line gives with a value. PQconninfoParse lists all keywords but
  // fills in no defaults, so callers must supply port, dbname and the like themselves.
  std::map<std::string, std::string> values;
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o)
    if (o->val != nullptr && *o->val != '\0') values[o->keyword] = o->val;
  PQconninfoFree(options);
  return values;
}

// libpq accepts several hosts separated by commas, and one remote host among them is enough:
// "localhost,db" counts as remote if db is. No host at all means libpq's own default on this
// machine.
bool anyNonLocal(const std::string& hosts) {
  std::stringstream list(hosts);
  std::string host;
  if (hosts.empty()) return false;
  while (std::getline(list, host, ','))
    if (!isLocalHost(host)) return true;
  return false;
}

// A .pgpass field: ':' and '\' escaped as libpq reads them.
std::string pgpassField(const std::string& value) {
  // For example a:b\c becomes a\:b\\c; unescaped, the colon would end the field early.
  std::string out;
  for (const char c : value) {
    if (c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string errnoText(int err) { return std::strerror(err); }

void writeAll(int fd, const std::string& text, const std::filesystem::path& file) {
  std::size_t done = 0;
  // write() may take only part of the text, so the loop goes on from `done`, and an interrupted
  // call is repeated.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close() may overwrite errno. The descriptor is closed here on
      // failure, so the caller must not close it again.
      const int err = errno;
      ::close(fd);
      throw ClassError(format(kPgpassWrite, file.string(), errnoText(err)));
    }
    done += static_cast<std::size_t>(n);
  }
}

// Writes `text` beside `file` as 0600 and renames it over: a reader sees the old file or the new.
void replaceFile(const std::filesystem::path& file, const std::string& text, const char* failure) {
  // In the same directory as `file`, since rename replaces a file in one step only within one file
  // system.
  const std::string draft = file.string() + ".slb-" + std::to_string(getpid());
  // O_EXCL refuses a name that already exists, a symbolic link included. The mode is given at
  // creation, so the password is at no moment readable by other users.
  const int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw ClassError(format(failure, file.string(), errnoText(errno)));
  writeAll(fd, text, file);
  // The order matters: the bytes are flushed to disk before the new name points at them, and the
  // first step to fail skips the rest, leaving the old file in place.
  if (::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(draft.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(draft.c_str());
    throw ClassError(format(failure, file.string(), errnoText(err)));
  }
}

}  // namespace

std::filesystem::path passwordFile() {
  // Looks where libpq itself looks, so what is stored here is found when connecting; an empty
  // variable counts as unset.
  const char* named = std::getenv("PGPASSFILE");
  if (named != nullptr && *named != '\0') return named;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / ".pgpass";
}

void storePassword(const std::filesystem::path& pgpass, const std::string& host,
                   const std::string& port, const std::string& dbname, const std::string& user,
                   const std::string& password) {
  // Ends with a colon so that the whole user name has to match: the key for "ann" does not fit a
  // line for "anna".
  const std::string key = pgpassField(host) + ":" + pgpassField(port) + ":" + pgpassField(dbname) +
                          ":" + pgpassField(user) + ":";
  std::string kept;
  struct stat st {};
  // lstat looks at a symbolic link itself, not at its target, so a link is refused as not a
  // regular file. A missing file is fine and is created below.
  if (::lstat(pgpass.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw ClassError(format(kPgpassNotFile, pgpass.string()));
    if (st.st_uid != ::geteuid()) throw ClassError(format(kPgpassOwner, pgpass.string()));
    // Compares all permission bits, so 0640 is refused, and so is 0400.
    if ((st.st_mode & 07777) != 0600) throw ClassError(format(kPgpassMode, pgpass.string()));
    std::ifstream in(pgpass, std::ios::binary);
    if (!in) throw ClassError(format(kPgpassWrite, pgpass.string(), errnoText(errno)));
    std::string line;
    // Every other line stays as it was, comments and all; ours is replaced.
    while (std::getline(in, line))
      if (!line.starts_with(key)) kept += line + "\n";
  } else if (errno != ENOENT) {
    throw ClassError(format(kPgpassWrite, pgpass.string(), errnoText(errno)));
  }
  kept += key + pgpassField(password) + "\n";
  replaceFile(pgpass, kept, kPgpassWrite);
}

std::optional<ClassLink> readClassLink(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kLinkFileName;
  std::error_code ec;
  // No file means the folder joined no class. A file that is there but cannot be used throws
  // instead, so callers can tell the two apart.
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  ClassLink link;
  std::string line;
  bool haveJoined = false;
  while (std::getline(in, line)) {
    // Accepts a file saved with CRLF line ends; the leftover '\r' would otherwise become part of
    // the connection text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(kConnKey)) link.conninfo = line.substr(std::strlen(kConnKey));
    if (line.starts_with(kJoinedKey)) {
      try {
        // A value that is no number leaves haveJoined false, and the check after the loop reports
        // the file as unreadable.
        link.joinedAtMs = std::stoll(line.substr(std::strlen(kJoinedKey)));
        haveJoined = true;
      } catch (const std::exception&) {
      }
    }
  }
  // The loop also stops when the file could not be opened or a read failed; eof() is true only if
  // the end was really reached.
  if (!in.eof() || link.conninfo.empty() || !haveJoined) throw ClassError(kLinkUnread);
  const auto values = parsed(link.conninfo);
  const auto value = [&](const char* key, const char* fallback = "") {
    const auto it = values.find(key);
    return it != values.end() ? it->second : std::string(fallback);
  };
  // The missing parts take libpq's defaults: port 5432, and the user's name for the database.
  // user=u1 host=db dbname=school gives u1@db:5432/school.
  link.classKey = value("user") + "@" + value("host", value("hostaddr").c_str()) + ":" +
                  value("port", "5432") + "/" + value("dbname", value("user").c_str());
  return link;
}

ClassLink joinClass(const std::filesystem::path& folder, const std::string& line,
                    const std::filesystem::path& pgpass, std::int64_t nowMs) {
  std::map<std::string, std::string> values = parsed(line);
  const std::string hosts = values.count("host") ? values["host"] : values["hostaddr"];
  // Empty when the line names no mode. That passes the check, and withSafeSsl settles the mode
  // further down.
  const std::string mode = values["sslmode"];
  if (anyNonLocal(hosts) && (mode == "disable" || mode == "allow" || mode == "prefer"))
    throw ClassError(kNoTls);
  if (values["user"].empty()) throw ClassError(kNoUser);
  const std::string password = values["password"];
  // Removed before `stored` is put together, so the link file does not contain the password; later
  // connections take it from the password file.
  values.erase("password");
  // Tried once as it will be used: a wrong password or a server gone is said now.
  std::string stored;
  for (const auto& [key, value] : values)
    stored += (stored.empty() ? "" : " ") + conninfoPair(key, value);
  stored = withSafeSsl(stored);
  // withSafeSsl gives up on a server that never answers (connect_timeout) unless the line says.
  const std::string tried =
      stored + (password.empty() ? "" : " " + conninfoPair("password", password));
  (void)connect(tried);
  if (!password.empty()) {
    // libpq looks up a connection without a host under "localhost" in the password file, so the
    // entry is stored under that name.
    const std::string host = hosts.empty() ? "localhost" : hosts;
    storePassword(pgpass, host, values.count("port") ? values["port"] : "5432",
                  values.count("dbname") ? values["dbname"] : values["user"], values["user"],
                  password);
  }
  // Comes after storePassword, so a failure there does not leave a link whose password is missing.
  replaceFile(folder / kLinkFileName,
              std::string("[班级]\n") + kConnKey + stored + "\n" + kJoinedKey +
                  std::to_string(nowMs) + "\n",
              kLinkWrite);
  // Read back through the same path as later reads, so the caller gets the same class key they
  // will.
  return *readClassLink(folder);
}

bool leaveClass(const std::filesystem::path& folder) {
  std::error_code ec;
  // True only if a file was really removed; a missing file and a failed removal both give false.
  // The entry in the password file stays.
  return std::filesystem::remove(folder / kLinkFileName, ec);
}

}  // namespace classroom
