// The names a class lives under on the server, and the libpq connection lines we print and use.
// Plain C++ over libpq's own parser.
#pragma once

#include <string>
#include <string_view>

namespace classroom {

// A class name: 1..30 of a-z, 0-9 and _, not starting with _. It becomes part of role names
// (slb_teacher_<class>, slb_pupil_<class>_<n>), which PostgreSQL keeps to 63 bytes and which a
// teacher types in pg_hba.conf and psql; anything else is refused with a Chinese sentence.
[[nodiscard]] bool isValidClassName(std::string_view name);
void checkClassName(std::string_view name);  // throws ClassError

// A pupil's shown name: any text of 1..60 characters without control characters.
void checkPupilName(std::string_view name);  // throws ClassError

[[nodiscard]] std::string teacherRole(std::string_view className);
[[nodiscard]] std::string pupilLogin(std::string_view className, int number);

// A socket path, 127.0.0.1, ::1 or localhost: no TLS needed to reach it.
[[nodiscard]] bool isLocalHost(std::string_view host);

// `conninfo` (key=value pairs or a URI, empty for libpq's PG* variables and service) rewritten as
// key=value pairs with sslmode=require added when it names no sslmode and reaches a server that is
// not local (verify-full when a root certificate is named), and connect_timeout=10 when it names
// none. Throws ClassError on text libpq cannot read.
[[nodiscard]] std::string withSafeSsl(const std::string& conninfo);

// libpq's reason for a line it cannot read quotes the words it stumbled on, which may be the
// password of a line pasted wrongly: only connection keywords (and "=") are kept, the rest "…".
[[nodiscard]] std::string withoutQuotedWords(const std::string& reason);

// One key=value pair as libpq reads it: the value in single quotes when it needs them.
[[nodiscard]] std::string conninfoPair(std::string_view key, std::string_view value);

// 32 characters of A-Z a-z 0-9 from the kernel's random source (getrandom), about 190 bits.
[[nodiscard]] std::string randomPassword();

}  // namespace classroom
