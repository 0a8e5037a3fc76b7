// suanlingbao-progress --class CLASS [--server CONNINFO] [--csv OUT]: the class book, in its own
// window or written to OUT as the window shows it; with --pupil NAME --answers-csv OUT (or
// --mistakes-csv OUT) that pupil's answers (or mistake book) as the family's exports write them. The teacher's login is named the libpq way
// (PG* variables, a service in ~/.pg_service.conf, a password in ~/.pgpass) or by --server.
#pragma once

#include <QStringList>

[[nodiscard]] bool isClassCommand(const QStringList& args);
// The program's exit status.
[[nodiscard]] int classCommand(const QStringList& args, int argc, char* argv[]);
