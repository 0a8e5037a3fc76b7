// A class's pupils and teachers, with an administrator's connection: each pupil a login role of
// its own, member of slb_pupils, with a random password; each teacher a member of the class's
// teacher role.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pqxx {
class connection_base;
}

namespace classroom {

// Where the families reach the server: the printed line names these. Empty fields come from the
// admin connection; a socket host becomes this machine's host name.
struct PublicAddress {
  std::string host;
  std::string port;
  std::string sslRootCert;  // a root certificate the families have: sslmode=verify-full
};

// The line a family pastes: host, port, dbname, user, password, sslmode (key=value pairs).
[[nodiscard]] std::string loginLine(pqxx::connection_base& admin, const std::string& user,
                                    const std::string& password, const PublicAddress& where);

// Makes the pupil's login and returns the line for the family. A second pupil of the same shown
// name in the class is refused.
[[nodiscard]] std::string addPupil(pqxx::connection_base& admin, const std::string& className,
                                   const std::string& name, const PublicAddress& where = {});

struct PupilRow {
  std::string login;
  std::string name;
  std::string addedAt;  // the server's text, e.g. "2027-01-05 06:09:54+00"
  bool removed = false;
  std::optional<std::string> lastHandedInAt;
  std::optional<std::string> lastScore;
  long long papers = 0;
};
// The class's pupils, the removed ones too; with a teacher's login as well (the view
// suanlingbao.class_pupils).
[[nodiscard]] std::vector<PupilRow> pupils(pqxx::connection_base& admin,
                                           const std::string& className);

// Takes the pupil's login away (by shown name or login); the papers stay, and the login's name is
// never given to another pupil.
void removePupil(pqxx::connection_base& admin, const std::string& className,
                 const std::string& name);

// Grants the class's teacher role to `role`; a role that does not exist yet is made a login with a
// random password, and its line is returned (nothing for an existing role).
[[nodiscard]] std::optional<std::string> addTeacher(pqxx::connection_base& admin,
                                                    const std::string& className,
                                                    const std::string& role,
                                                    const PublicAddress& where = {});

}  // namespace classroom
