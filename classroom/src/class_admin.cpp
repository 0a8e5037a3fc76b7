/*
 * Manages the logins of a class as PostgreSQL roles, together with the rows in the suanlingbao
 * tables that describe them. The functions that touch the database run in guarded() with one
 * transaction each, and call requireClass before their own statements, so a ClassError thrown
 * midway rolls everything back. New logins get a random password that the server receives only as
 * a verifier. After the commit loginLine puts the plain password into the returned text, which is
 * the one place it leaves this code, so a lost line cannot be rebuilt from the server.
 */
#include "class_admin.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <pqxx/pqxx>

#include "class_error.h"
#include "class_names.h"
#include "class_server.h"

namespace classroom {
namespace {

constexpr const char* kNoClass = "服务器上没有这个班级，请先运行 suanlingbao-class init ";
constexpr const char* kSameName = "班级里已经有一个叫这个名字的学生了：";
constexpr const char* kNoPupil = "班级里没有这个学生：";
constexpr const char* kNoScram = "生成密码的散列失败：";

enum class Lock : std::uint8_t { kNone, kClass };

// Must come first in a transaction that relies on the class. The SELECT names no columns because
// only the presence of a row matters. The lock, when taken, lasts until the caller's transaction
// ends.
void requireClass(pqxx::transaction_base& t, const std::string& className, Lock lock) {
  checkClassName(className);
  // FOR UPDATE: two add-pupils of one class take their numbers one after the other. A teacher,
  // who may list the pupils, cannot lock.
  const char* sql = lock == Lock::kClass
                        ? "SELECT FROM suanlingbao.classes WHERE name = $1 FOR UPDATE"
                        : "SELECT FROM suanlingbao.classes WHERE name = $1";
  if (t.exec_params(sql, className).empty()) {
    throw ClassError(kNoClass + className);
  }
}

// The password as a SCRAM-SHA-256 verifier made here, so the server and its logs never see it.
std::string scramVerifier(const std::string& user, const std::string& password) {
  // libpq wants a connection object for its error text only; this one never connects.
  PGconn* conn = PQconnectStart("slb_offline_only=1");
  char* verifier = PQencryptPasswordConn(conn, password.c_str(), user.c_str(), "scram-sha-256");
  if (verifier == nullptr) {
    // The text belongs to the connection object, so it is copied before PQfinish frees it.
    // PQfinish accepts a null pointer.
    const std::string why = conn != nullptr ? PQerrorMessage(conn) : "";
    PQfinish(conn);
    throw ClassError(kNoScram + why);
  }
  // The verifier is libpq's own allocation: copied first, then given back with PQfreemem.
  std::string out = verifier;
  PQfreemem(verifier);
  PQfinish(conn);
  return out;
}

// Two steps: the server builds the statement as text, then that text is run. For a role slb_x the
// text reads ALTER ROLE slb_x PASSWORD 'SCRAM-SHA-256$…'. Both run in the caller's transaction, so
// a new role and its password appear together or not at all.
void setPassword(pqxx::transaction_base& t, const std::string& role, const std::string& password) {
  // ALTER ROLE takes no parameters: the server quotes the name (%I) and the verifier (%L).
  const std::string statement =
      t.exec_params("SELECT format('ALTER ROLE %I PASSWORD %L', $1::text, $2::text)", role,
                    scramVerifier(role, password))[0][0]
          .as<std::string>();
  t.exec(statement);
}

// Roles belong to the whole server, not to one database, so a name can be taken although no table
// of this class mentions it.
bool roleExists(pqxx::transaction_base& t, const std::string& role) {
  return !t.exec_params("SELECT FROM pg_roles WHERE rolname = $1", role).empty();
}

std::string machineName() {
  // Zero-filled, and gethostname is told one byte less, so the name is terminated even if it was
  // cut short.
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return "localhost";
  return name.data();
}

}  // namespace

std::string loginLine(pqxx::connection_base& admin, const std::string& user,
                      const std::string& password, const PublicAddress& where) {
  std::string host = where.host;
  if (host.empty()) {
    const char* h = admin.hostname();
    host = h != nullptr ? h : "";
    // A socket is this machine's: the families reach it by its name.
    if (host.empty() || host.front() == '/' || host.front() == '@') host = machineName();
  }
  std::string port = where.port;
  // Falls back from the given port to the one the admin's connection uses, then to PostgreSQL's
  // default.
  if (port.empty()) port = admin.port() != nullptr ? admin.port() : "5432";
  std::string line = conninfoPair("host", host) + " " + conninfoPair("port", port) + " " +
                     conninfoPair("dbname", admin.dbname()) + " " + conninfoPair("user", user) +
                     " " + conninfoPair("password", password) + " ";
  // The host decides first: a local one gets prefer, even with a root certificate given. For
  // others, verify-full checks the server's certificate and name against that root, while require
  // encrypts without needing a certificate file on the child's computer.
  if (isLocalHost(host)) return line + "sslmode=prefer";
  if (!where.sslRootCert.empty()) {
    return line + conninfoPair("sslrootcert", where.sslRootCert) + " sslmode=verify-full";
  }
  return line + "sslmode=require";
}

std::string addPupil(pqxx::connection_base& admin, const std::string& className,
                     const std::string& name, const PublicAddress& where) {
  checkPupilName(name);
  // The login and password leave the lambda after the commit, so a line is built only for a login
  // that exists.
  const auto made = guarded([&] {
    pqxx::work t(admin);
    requireClass(t, className, Lock::kClass);
    // Removed pupils do not count here, so a name becomes free again once its pupil is removed.
    if (!t.exec_params("SELECT FROM suanlingbao.pupils WHERE class = $1 AND display_name = $2"
                       " AND removed_at IS NULL",
                       className, name)
             .empty()) {
      throw ClassError(kSameName + name);
    }
    // Numbers are never given twice: a removed pupil's row keeps its login's name, so a new
    // login can never read the papers of an old one.
    int number =
        t.exec_params("SELECT count(*) FROM suanlingbao.pupils WHERE class = $1", className)[0][0]
            .as<int>() +
        1;
    std::string login = pupilLogin(className, number);
    // Both places are checked, since a removed pupil's row can outlive its role and a role can
    // exist without a row. If number 4 is taken in either, 5 is tried.
    while (roleExists(t, login) ||
           !t.exec_params("SELECT FROM suanlingbao.pupils WHERE login = $1", login).empty()) {
      login = pupilLogin(className, ++number);
    }
    const std::string password = randomPassword();
    // CREATE ROLE takes no parameters either, hence quote_name. It is transactional, so a failure
    // further down leaves no role behind.
    t.exec("CREATE ROLE " + t.quote_name(login) + " LOGIN IN ROLE slb_pupils");
    setPassword(t, login, password);
    t.exec_params("INSERT INTO suanlingbao.pupils (login, class, display_name) VALUES ($1, $2, $3)",
                  login, className, name);
    t.commit();
    return std::pair{login, password};
  });
  return loginLine(admin, made.first, made.second, where);
}

std::vector<PupilRow> pupils(pqxx::connection_base& admin, const std::string& className) {
  return guarded([&] {
    pqxx::work t(admin);
    requireClass(t, className, Lock::kNone);
    const pqxx::result r = t.exec_params(
        "SELECT login, display_name, added_at::text, removed_at IS NOT NULL,"
        " last_handed_in_at::text, last_score, papers"
        " FROM suanlingbao.class_pupils WHERE class = $1 ORDER BY added_at, login",
        className);
    std::vector<PupilRow> rows;
    for (const auto& row : r) {
      PupilRow p;
      p.login = row[0].as<std::string>();
      p.name = row[1].as<std::string>();
      p.addedAt = row[2].as<std::string>();
      p.removed = row[3].as<bool>();
      // A pupil without papers has NULL here and in the score. Reading NULL as a string would
      // throw, so the optional stays empty.
      if (!row[4].is_null()) p.lastHandedInAt = row[4].as<std::string>();
      if (!row[5].is_null()) p.lastScore = row[5].as<std::string>();
      p.papers = row[6].as<long long>();
      rows.push_back(std::move(p));
    }
    t.commit();
    return rows;
  });
}

void removePupil(pqxx::connection_base& admin, const std::string& className,
                 const std::string& name) {
  guarded([&] {
    pqxx::work t(admin);
    requireClass(t, className, Lock::kNone);
    // $2 may match one pupil's display name and another's login, so more than one row can come
    // back, and the loop below handles each.
    const pqxx::result r = t.exec_params(
        "UPDATE suanlingbao.pupils SET removed_at = now()"
        " WHERE class = $1 AND (display_name = $2 OR login = $2) AND removed_at IS NULL"
        " RETURNING login",
        className, name);
    if (r.empty()) throw ClassError(kNoPupil + name);
    for (const auto& row : r) {
      const std::string login = row[0].as<std::string>();
      // The role may be gone already; the row is still marked as removed.
      if (!roleExists(t, login)) continue;
      try {
        // A failed statement makes PostgreSQL refuse the rest of a transaction. The savepoint
        // limits that to the DROP: it is rolled back when `drop` goes out of scope, before the
        // handler runs, so the ALTER and REVOKE work and the UPDATE above is kept.
        pqxx::subtransaction drop(t, "drop_login");
        drop.exec("DROP ROLE " + drop.quote_name(login));
        drop.commit();
      } catch (const pqxx::sql_error&) {
        // Something of the login's elsewhere on the server holds the role: it stays, unable to
        // log in or to act as a pupil.
        t.exec("ALTER ROLE " + t.quote_name(login) + " NOLOGIN PASSWORD NULL");
        t.exec("REVOKE slb_pupils FROM " + t.quote_name(login));
      }
    }
    t.commit();
  });
}

std::optional<std::string> addTeacher(pqxx::connection_base& admin, const std::string& className,
                                      const std::string& role, const PublicAddress& where) {
  const auto password = guarded([&] {
    pqxx::work t(admin);
    requireClass(t, className, Lock::kNone);
    std::optional<std::string> made;
    if (!roleExists(t, role)) {
      made = randomPassword();
      t.exec("CREATE ROLE " + t.quote_name(role) + " LOGIN");
      setPassword(t, role, *made);
    }
    // Granting a membership the role already has is no error, so the command can be repeated for
    // the same teacher.
    t.exec("GRANT " + t.quote_name(teacherRole(className)) + " TO " + t.quote_name(role));
    t.commit();
    return made;
  });
  if (!password) return std::nullopt;
  return loginLine(admin, role, *password, where);
}

}  // namespace classroom
