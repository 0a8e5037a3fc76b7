// The class tests' PostgreSQL cluster (scripts/pg-test-server, started by the ctest fixture
// class_server): its address from the file SLB_PG_ENV names, a fresh database per test program,
// class names no other test of the run uses (roles belong to the whole cluster).
#pragma once

#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QTextStream>
#include <map>
#include <pqxx/pqxx>
#include <string>

class ClassServer {
 public:
  // False (with why) when the fixture did not run: the test fails, it never passes without a
  // server.
  bool open(QString* why) {
    const QString path = qEnvironmentVariable("SLB_PG_ENV");
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
      *why = "no test server: run through ctest (fixture class_server), SLB_PG_ENV=" + path;
      return false;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
      const QString line = in.readLine();
      const auto eq = line.indexOf('=');
      if (eq > 0) facts_[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    return !facts_["PGHOST"].empty() && !facts_["PGPORT"].empty();
  }

  std::string port() { return facts_["PGPORT"]; }
  std::string tcpHost() { return facts_["SLB_PG_TCP_HOST"]; }
  std::string psql() { return facts_["SLB_PG_BINDIR"] + "/psql"; }

  // The administrator over the socket (trust), on `database`.
  std::string admin(const std::string& database = "postgres") {
    return "host=" + facts_["PGHOST"] + " port=" + port() + " user=" + facts_["PGUSER"] +
           " dbname=" + database;
  }

  // A login over TCP, where the password is checked (scram-sha-256).
  std::string tcp(const std::string& user, const std::string& password,
                  const std::string& database) {
    return "host=" + tcpHost() + " port=" + port() + " user=" + user + " password='" + password +
           "' dbname=" + database + " sslmode=disable";
  }

  // A new, empty database of this test program's own.
  std::string freshDatabase() {
    const std::string name = "slb_t_" + unique();
    pqxx::connection c(admin());
    pqxx::nontransaction t(c);
    t.exec("CREATE DATABASE " + t.quote_name(name));
    return name;
  }

  // A name no other test of the run has: `prefix` and 8 random letters.
  static std::string unique(const std::string& prefix = "") {
    std::string out = prefix;
    for (int i = 0; i < 8; ++i) {
      out += static_cast<char>('a' + QRandomGenerator::system()->bounded(26));
    }
    return out;
  }

 private:
  std::map<std::string, std::string> facts_;
};
