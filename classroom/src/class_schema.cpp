/*
 * Creates and upgrades the class tables and registers classes, with the table version kept in a
 * one-row table. migrate and init both go through migrateIn inside their own transaction, so a
 * failure in any step leaves the database as it was.
 */
#include "class_schema.h"

#include <pqxx/pqxx>

#include "class_error.h"
#include "class_migrations.h"
#include "class_names.h"
#include "class_server.h"

namespace classroom {
namespace {

constexpr const char* kNewerServer =
    "服务器上的班级表是更新版本的算灵宝建的，这个程序看不懂，表原样没动：请先升级 "
    "suanlingbao-class。";

// One lock for every change of the tables: two inits at once run one after the other.
constexpr long long kSchemaLock = 0x534C42434C415353;  // "SLBCLASS"

// Version 0 stands for a missing table as well as an empty one. to_regclass gives NULL for an
// unknown name, where a direct SELECT would fail and abort the transaction.
int versionIn(pqxx::transaction_base& t) {
  if (!t.exec("SELECT to_regclass('suanlingbao.schema_version') IS NOT NULL")[0][0].as<bool>()) {
    return 0;
  }
  const pqxx::result r = t.exec("SELECT version FROM suanlingbao.schema_version");
  return r.empty() ? 0 : r[0][0].as<int>();
}

void migrateIn(pqxx::transaction_base& t, int upTo) {
  t.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
  t.exec("CREATE SCHEMA IF NOT EXISTS suanlingbao");
  t.exec(
      "CREATE TABLE IF NOT EXISTS suanlingbao.schema_version ("
      " one boolean PRIMARY KEY DEFAULT true CHECK (one),"
      " version integer NOT NULL)");
  // The version is read only once the lock is held, which lasts until the transaction ends; read
  // earlier, it could be outdated by another init and steps would run twice.
  const int from = versionIn(t);
  const auto steps = migrations();
  if (from > static_cast<int>(steps.size())) throw ClassError(kNewerServer);
  // From version 2 with upTo 4 this runs steps[2] and steps[3], then 4 is stored. An upTo at or
  // below the current version changes nothing.
  for (int i = from; i < upTo && i < static_cast<int>(steps.size()); ++i) t.exec(steps[i]);
  if (upTo > from) {
    t.exec_params(
        "INSERT INTO suanlingbao.schema_version (version) VALUES ($1)"
        " ON CONFLICT (one) DO UPDATE SET version = EXCLUDED.version",
        upTo);
  }
}

}  // namespace

int schemaVersion() { return static_cast<int>(migrations().size()); }

int serverSchemaVersion(pqxx::connection_base& admin) {
  return guarded([&] {
    pqxx::read_transaction t(admin);
    return versionIn(t);
  });
}

void migrate(pqxx::connection_base& admin, int upTo) {
  guarded([&] {
    pqxx::work t(admin);
    migrateIn(t, upTo);
    t.commit();
  });
}

void init(pqxx::connection_base& admin, const std::string& className) {
  checkClassName(className);
  guarded([&] {
    pqxx::work t(admin);
    migrateIn(t, schemaVersion());
    const std::string role = teacherRole(className);
    // CREATE ROLE has no IF NOT EXISTS, hence the lookup. With it and the ON CONFLICT below, init
    // can be repeated for the same class.
    if (t.exec_params("SELECT FROM pg_roles WHERE rolname = $1", role).empty()) {
      t.exec("CREATE ROLE " + t.quote_name(role) + " NOLOGIN");
    }
    t.exec("GRANT slb_teachers TO " + t.quote_name(role));
    t.exec_params(
        "INSERT INTO suanlingbao.classes (name, teacher_role) VALUES ($1, $2)"
        " ON CONFLICT (name) DO NOTHING",
        className, role);
    t.commit();
  });
}

}  // namespace classroom
