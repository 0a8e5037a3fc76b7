// A child's folder joined to a class: the line the teacher's add-pupil printed, checked and kept as
// 班级.ini in the folder (without the password), the password in the family's ~/.pgpass.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace classroom {

inline constexpr const char* kLinkFileName = "班级.ini";

struct ClassLink {
  std::string conninfo;         // key=value pairs, no password: libpq finds it in the password file
  std::string classKey;         // user@host:port/dbname, the mark the store keeps per class
  std::int64_t joinedAtMs = 0;  // papers handed in from then on go to the class
};

// $PGPASSFILE as libpq reads it, else ~/.pgpass.
[[nodiscard]] std::filesystem::path passwordFile();

// The folder's link, or none when it joined no class; throws ClassError on a 班级.ini we cannot
// read.
[[nodiscard]] std::optional<ClassLink> readClassLink(const std::filesystem::path& folder);

// Checks `line` (libpq's text: TLS for a server that is not local), logs in once with it, puts the
// password into `pgpass` and writes the folder's 班级.ini. Throws ClassError with one Chinese
// sentence that never holds the password; nothing is written then.
ClassLink joinClass(const std::filesystem::path& folder, const std::string& line,
                    const std::filesystem::path& pgpass, std::int64_t nowMs);

// Removes 班级.ini; the papers stay in the folder (and on the server). False when none was there.
bool leaveClass(const std::filesystem::path& folder);

// Adds or replaces the line host:port:dbname:user:password in the password file, leaving every
// other line as it was. A file that is not a regular file of ours with mode 0600 is never
// written: ClassError says why.
void storePassword(const std::filesystem::path& pgpass, const std::string& host,
                   const std::string& port, const std::string& dbname, const std::string& user,
                   const std::string& password);

}  // namespace classroom
