// The class tables on the server (schema suanlingbao) and their upgrades. One schema holds every
// class of a database: the rows carry their class, and row-level security keeps each login to
// its own.
#pragma once

#include <string>

namespace pqxx {
class connection_base;
}

namespace classroom {

// The schema version this program understands: the number of migrations in classroom/migrations.
[[nodiscard]] int schemaVersion();

// The version the server's tables are at; 0 when there are none.
[[nodiscard]] int serverSchemaVersion(pqxx::connection_base& admin);

// Brings the tables up to `upTo` (every migration by default) in one transaction, under a lock,
// so two teachers running init at once or a failed step leave the tables whole. A server newer
// than this program is left as it is (ClassError).
void migrate(pqxx::connection_base& admin, int upTo = schemaVersion());

// The tables, then the class and its teacher role slb_teacher_<class>. Safe to run again.
void init(pqxx::connection_base& admin, const std::string& className);

}  // namespace classroom
