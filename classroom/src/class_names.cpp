/*
 * Checks class and pupil names, derives database role names from them, and adds a timeout and
 * encryption to connection strings that lack them. In withSafeSsl libpq parses the string,
 * conninfoPair writes each option back, and anyNonLocal decides whether an sslmode is needed. A
 * string libpq rejects ends in a ClassError whose reason has first gone through
 * withoutQuotedWords. randomPassword stands apart and draws on the kernel's random source.
 */
#include "class_names.h"

#include <libpq-fe.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "class_error.h"

namespace classroom {
namespace {

constexpr const char* kBadClassName =
    "班级名只能用小写英文字母、数字和下划线（_），以字母或数字开头，最多 30 个字符，例如 3a 或 "
    "2027_3a。";
constexpr const char* kBadPupilName = "学生的名字要有 1 到 60 个字，不能有换行等控制字符。";
constexpr const char* kBadLine = "连接服务器的文字看不懂：";

// PostgreSQL cuts identifiers at 63 bytes by default. With 30, a teacher role takes at most 12 +
// 30 = 42 bytes, and a pupil login 10 + 30 + 1 plus its number.
constexpr std::size_t kMaxClassName = 30;
constexpr std::string_view kConnectTimeout = "10";  // seconds
constexpr std::size_t kMaxPupilName = 60;

bool anyNonLocal(std::string_view hosts) {
  // libpq takes a comma-separated list of hosts and tries them in turn.
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = hosts.find(',', start);
    // At the last host comma is npos, and npos - start still covers the remaining length, so
    // substr takes the rest. An empty list is one empty host and counts as local.
    if (!isLocalHost(hosts.substr(start, comma - start))) return true;
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

}  // namespace

bool isValidClassName(std::string_view name) {
  if (name.empty() || name.size() > kMaxClassName) return false;
  if (name.front() == '_') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

void checkClassName(std::string_view name) {
  if (!isValidClassName(name)) throw ClassError(kBadClassName);
}

void checkPupilName(std::string_view name) {
  // Counted in characters, not bytes: a UTF-8 lead byte starts each one.
  std::size_t characters = 0;
  for (unsigned char c : name) {
    // c is unsigned because the bytes of Chinese characters, 0x80 and up, could otherwise be
    // negative and fall under 0x20. 李雷 has 6 bytes but counts as 2.
    if (c < 0x20 || c == 0x7f) throw ClassError(kBadPupilName);
    if ((c & 0xC0) != 0x80) ++characters;
  }
  if (characters == 0 || characters > kMaxPupilName) throw ClassError(kBadPupilName);
}

std::string teacherRole(std::string_view className) {
  return "slb_teacher_" + std::string(className);
}

// The number holds no underscore, so what follows the last one is the number and no two pairs
// share a login: class 3a_1 with number 2 gives slb_pupil_3a_1_2.
std::string pupilLogin(std::string_view className, int number) {
  return "slb_pupil_" + std::string(className) + "_" + std::to_string(number);
}

bool isLocalHost(std::string_view host) {
  return host.empty() || host.front() == '/' || host.front() == '@' || host == "127.0.0.1" ||
         host == "::1" || host == "localhost";
}

std::string conninfoPair(std::string_view key, std::string_view value) {
  // An empty value must be quoted too: libpq skips blanks after "=" and would take the next pair
  // as the value. The value a b'c is written as 'a b\'c'.
  bool plain = !value.empty();
  for (char c : value) {
    if (c == ' ' || c == '\'' || c == '\\' || c == '\t' || c == '\n' || c == '\r') plain = false;
  }
  std::string out(key);
  out += '=';
  if (plain) return out + std::string(value);
  out += '\'';
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + '\'';
}

namespace {

bool isKeyword(const std::string& word) {
  PQconninfoOption* defaults = PQconndefaults();
  bool found = false;
  for (const PQconninfoOption* o = defaults; o != nullptr && o->keyword != nullptr; ++o)
    found = found || word == o->keyword;
  PQconninfoFree(defaults);
  return found;
}

}  // namespace

// libpq's reason quotes the words it stumbled on, which may be the password of a line pasted
// wrongly: only its keywords (and "=") are kept.
std::string withoutQuotedWords(const std::string& reason) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = reason.find('"', at);
    const std::size_t close = open == std::string::npos ? open : reason.find('"', open + 1);
    if (close == std::string::npos) return out + reason.substr(at);
    const std::string word = reason.substr(open + 1, close - open - 1);
    // For example, missing "=" after "abc" becomes missing "=" after "…", while a quoted keyword
    // such as "host" stays readable.
    out +=
        reason.substr(at, open - at) + "\"" + (word == "=" || isKeyword(word) ? word : "…") + "\"";
    at = close + 1;
  }
}

std::string withSafeSsl(const std::string& conninfo) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
  if (options == nullptr) {
    std::string why = error != nullptr ? error : "";
    PQfreemem(error);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    throw ClassError(kBadLine + withoutQuotedWords(why));
  }
  std::string out;
  std::string host;
  bool named = false;  // sslmode given, or left to a service file
  bool rootCert = false;
  bool timeout = false;
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    // The parse fills in only the options the string names, so a null here means unset; the
    // environment variables that libpq would fall back on are looked up after the loop.
    if (o->val == nullptr || *o->val == '\0') continue;
    const std::string_view key = o->keyword;
    if (key == "host" || key == "hostaddr") host += std::string(o->val) + ",";
    if (key == "sslmode" || key == "service") named = true;
    if (key == "sslrootcert") rootCert = true;
    if (key == "connect_timeout") timeout = true;
    if (!out.empty()) out += ' ';
    out += conninfoPair(key, o->val);
  }
  PQconninfoFree(options);
  const auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v != nullptr ? v : "");
  };
  if (host.empty()) host = env("PGHOST").empty() ? env("PGHOSTADDR") : env("PGHOST");
  if (!env("PGSSLMODE").empty() || !env("PGSERVICE").empty()) named = true;
  if (!env("PGSSLROOTCERT").empty()) rootCert = true;
  if (!host.empty() && host.back() == ',') host.pop_back();
  // A server that never answers would hold a connection for the system's TCP timeout (minutes).
  if (!timeout && env("PGCONNECT_TIMEOUT").empty()) {
    if (!out.empty()) out += ' ';
    out += "connect_timeout=" + std::string(kConnectTimeout);
  }
  if (!named && anyNonLocal(host)) {
    if (!out.empty()) out += ' ';
    out += rootCert ? "sslmode=verify-full" : "sslmode=require";
  }
  return out;
}

std::string randomPassword() {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t kLength = 32;
  // Bytes at or above 248 (4 × 62) are dropped so every character is equally likely.
  constexpr unsigned kLimit = 4 * kAlphabet.size();
  std::string out;
  while (out.size() < kLength) {
    std::array<unsigned char, 64> bytes{};
    const ssize_t got = getrandom(bytes.data(), bytes.size(), 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    for (ssize_t i = 0; i < got && out.size() < kLength; ++i) {
      // Byte 62 gives A again. Were 248 to 255 kept, A to H would have five byte values each and
      // the other characters four.
      if (bytes[i] < kLimit) out += kAlphabet[bytes[i] % kAlphabet.size()];
    }
  }
  return out;
}

}  // namespace classroom
