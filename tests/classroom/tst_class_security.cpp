// What each login may do, on a real server with two classes: pupils A and B of class X, pupil C
// of class Y, the teachers of X and Y. Every row is a statement the login tries; it is refused
// by PostgreSQL itself (an error), or it sees no row of anyone else.
#include <QtTest>
#include <pqxx/pqxx>

#include "class_admin.h"
#include "class_error.h"
#include "class_papers.h"
#include "class_schema.h"
#include "class_server.h"
#include "class_test_server.h"
#include "kept_paper.h"

namespace {

struct Login {
  std::string user;
  std::string password;
};

std::string field(const std::string& line, const std::string& key) {
  const auto at = line.find(key + "=") + key.size() + 1;
  if (line[at] == '\'') {
    std::string out;
    for (auto i = at + 1; line[i] != '\''; ++i) {
      if (line[i] == '\\') ++i;
      out += line[i];
    }
    return out;
  }
  return line.substr(at, line.find(' ', at) - at);
}

Login loginOf(const std::string& line) { return {field(line, "user"), field(line, "password")}; }

classroom::PublicAddress localHost() {
  classroom::PublicAddress where;
  where.host = "127.0.0.1";
  return where;
}

// A statement's text with the test's names put in: {X} {Y} classes, {A} {B} {C} pupils,
// {paperB} B's paper id.
std::string filled(QString sql, const std::map<QString, std::string>& names) {
  for (const auto& [key, value] : names) {
    sql.replace("{" + key + "}", QString::fromStdString(value));
  }
  return sql.toStdString();
}

constexpr const char* kPaperColumns =
    "(class, pupil, paper_uid, date_line, drawn_at, handed_in_at, question_count, step_count,"
    " add_enabled, sub_enabled, mul_enabled, div_enabled, add_limit, sub_limit, mul_limit,"
    " div_limit, allow_negative, mode, score, minutes, seconds)";
constexpr const char* kPaperValues =
    "'x1', 'd', now(), now(), 1, 1, true, false, false, false, '1', '1', '1', '1', false, 0,"
    " '100', 0, 1";

}  // namespace

class TestClassSecurity : public QObject {
  Q_OBJECT

  ClassServer server_;
  std::string db_;
  std::map<QString, Login> logins_;
  std::map<QString, std::string> names_;

  std::unique_ptr<pqxx::connection> as(const QString& who) {
    const Login& l = logins_.at(who);
    return classroom::connect(server_.tcp(l.user, l.password, db_));
  }

 private slots:
  void initTestCase() {
    QString why;
    QVERIFY2(server_.open(&why), qPrintable(why));
    db_ = server_.freshDatabase();
    const std::string x = ClassServer::unique("x");
    const std::string y = ClassServer::unique("y");
    auto admin = classroom::connect(server_.admin(db_));
    classroom::init(*admin, x);
    classroom::init(*admin, y);
    logins_["A"] = loginOf(classroom::addPupil(*admin, x, "甲", localHost()));
    logins_["B"] = loginOf(classroom::addPupil(*admin, x, "乙", localHost()));
    logins_["C"] = loginOf(classroom::addPupil(*admin, y, "丙", localHost()));
    logins_["TX"] =
        loginOf(*classroom::addTeacher(*admin, x, ClassServer::unique("tx"), localHost()));
    logins_["TY"] =
        loginOf(*classroom::addTeacher(*admin, y, ClassServer::unique("ty"), localHost()));
    names_ = {{"X", x},
              {"Y", y},
              {"A", logins_["A"].user},
              {"B", logins_["B"].user},
              {"C", logins_["C"].user}};
    for (const QString who : {"A", "B", "C"}) {
      auto c = as(who);
      QVERIFY(classroom::sendPaper(*c, "p-" + who.toStdString(), samplePaper(5, "2027年1月5日")));
    }
    pqxx::work t(*admin);
    names_["paperB"] =
        t.exec_params("SELECT id FROM suanlingbao.papers WHERE pupil = $1", names_["B"])[0][0]
            .as<std::string>();
  }

  // A statement the login may run: the count it sees. Positive rows show the policies do let the
  // owner in, so a refusal below is a refusal and not a login that can do nothing.
  void sees_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<long long>("rows");
    QTest::newRow("pupil reads own papers") << "A"
                                            << "SELECT count(*) FROM suanlingbao.papers" << 1LL;
    QTest::newRow("pupil reads own answers") << "A"
                                             << "SELECT count(*) FROM suanlingbao.answers" << 5LL;
    QTest::newRow("pupil reads B's papers by name")
        << "A"
        << "SELECT count(*) FROM suanlingbao.papers WHERE pupil = '{B}'" << 0LL;
    QTest::newRow("pupil reads B's answers by paper")
        << "A"
        << "SELECT count(*) FROM suanlingbao.answers WHERE paper_id = {paperB}" << 0LL;
    QTest::newRow("pupil reads the pupils list")
        << "A"
        << "SELECT count(*) FROM suanlingbao.pupils" << 1LL;
    QTest::newRow("pupil of Y reads class X")
        << "C"
        << "SELECT count(*) FROM suanlingbao.papers WHERE class = '{X}'" << 0LL;
    QTest::newRow("teacher of X reads X's papers")
        << "TX"
        << "SELECT count(*) FROM suanlingbao.papers" << 2LL;
    QTest::newRow("teacher of X reads X's answers")
        << "TX"
        << "SELECT count(*) FROM suanlingbao.answers" << 10LL;
    QTest::newRow("teacher of X reads the view of X")
        << "TX"
        << "SELECT count(*) FROM suanlingbao.class_pupils" << 2LL;
    QTest::newRow("teacher of X reads Y's papers")
        << "TX"
        << "SELECT count(*) FROM suanlingbao.papers WHERE class = '{Y}'" << 0LL;
    QTest::newRow("teacher of X reads Y's pupils")
        << "TX"
        << "SELECT count(*) FROM suanlingbao.pupils WHERE class = '{Y}'" << 0LL;
    QTest::newRow("teacher of X reads the view for Y")
        << "TX"
        << "SELECT count(*) FROM suanlingbao.class_pupils WHERE class = '{Y}'" << 0LL;
    QTest::newRow("teacher of Y reads Y only") << "TY"
                                               << "SELECT count(*) FROM suanlingbao.answers" << 5LL;
  }
  void sees() {
    QFETCH(QString, who);
    QFETCH(QString, sql);
    QFETCH(long long, rows);
    auto c = as(who);
    pqxx::read_transaction t(*c);
    QCOMPARE(t.exec(filled(sql, names_))[0][0].as<long long>(), rows);
  }

  // A statement PostgreSQL refuses the login: a privilege, a policy or a reference.
  void refused_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("sql");
    const QString insertPaper = QString("INSERT INTO suanlingbao.papers ") + kPaperColumns +
                                " VALUES ('{%1}', '{%2}', " + kPaperValues + ")";
    QTest::newRow("pupil inserts a paper as B") << "A" << insertPaper.arg("X", "B");
    QTest::newRow("pupil inserts a paper into another class") << "A" << insertPaper.arg("Y", "A");
    QTest::newRow("pupil of Y inserts into X as A") << "C" << insertPaper.arg("X", "A");
    QTest::newRow("pupil adds an answer to B's paper as B")
        << "A"
        << "INSERT INTO suanlingbao.answers (paper_id, class, pupil, position, question, answer,"
           " typed, right_answer) VALUES ({paperB}, '{X}', '{B}', 6, 'q', 'a', 'a', true)";
    QTest::newRow("pupil adds an answer to B's paper as itself")
        << "A"
        << "INSERT INTO suanlingbao.answers (paper_id, class, pupil, position, question, answer,"
           " typed, right_answer) VALUES ({paperB}, '{X}', '{A}', 6, 'q', 'a', 'a', true)";
    QTest::newRow("pupil reads the teacher's view")
        << "A"
        << "SELECT count(*) FROM suanlingbao.class_pupils";
    QTest::newRow("pupil updates its own score") << "A"
                                                 << "UPDATE suanlingbao.papers SET score = '100'";
    QTest::newRow("pupil updates B's answers")
        << "A"
        << "UPDATE suanlingbao.answers SET right_answer = false WHERE pupil = '{B}'";
    QTest::newRow("pupil deletes papers") << "A"
                                          << "DELETE FROM suanlingbao.papers";
    QTest::newRow("pupil deletes answers") << "A"
                                           << "DELETE FROM suanlingbao.answers";
    QTest::newRow("pupil renames itself") << "A"
                                          << "UPDATE suanlingbao.pupils SET display_name = 'x'";
    QTest::newRow("pupil adds a pupil")
        << "A"
        << "INSERT INTO suanlingbao.pupils (login, class, display_name) VALUES ('z', '{X}', 'z')";
    QTest::newRow("pupil reads the classes") << "A"
                                             << "SELECT count(*) FROM suanlingbao.classes";
    QTest::newRow("pupil changes the schema version")
        << "A"
        << "UPDATE suanlingbao.schema_version SET version = 0";
    QTest::newRow("pupil makes a role") << "A"
                                        << "CREATE ROLE slb_intruder LOGIN";
    QTest::newRow("pupil makes a table") << "A"
                                         << "CREATE TABLE suanlingbao.x (i int)";
    QTest::newRow("teacher inserts a paper") << "TX" << insertPaper.arg("X", "A");
    QTest::newRow("teacher changes a score") << "TX"
                                             << "UPDATE suanlingbao.papers SET score = '0'";
    QTest::newRow("teacher deletes answers") << "TX"
                                             << "DELETE FROM suanlingbao.answers";
    QTest::newRow("teacher removes a pupil") << "TX"
                                             << "UPDATE suanlingbao.pupils SET removed_at = now()";
  }
  void refused() {
    QFETCH(QString, who);
    QFETCH(QString, sql);
    auto c = as(who);
    pqxx::work t(*c);
    try {
      t.exec(filled(sql, names_));
      QFAIL("the statement ran");
    } catch (const pqxx::sql_error& e) {
      // A grant or a policy (insufficient_privilege), or a reference to another's row. Anything
      // else (a typo in the statement) would prove nothing.
      const bool privilege = dynamic_cast<const pqxx::insufficient_privilege*>(&e) != nullptr;
      const bool reference = dynamic_cast<const pqxx::foreign_key_violation*>(&e) != nullptr;
      QVERIFY2(privilege || reference, e.what());
    }
  }

  void wrongPasswordRefused() {
    try {
      auto c = classroom::connect(server_.tcp(logins_["A"].user, "not-the-password", db_));
      QFAIL("a wrong password logged in");
    } catch (const classroom::ClassError& e) {
      QVERIFY2(QString(e.what()).startsWith("服务器不让这个登录进来"), e.what());
    }
  }

  // A removed pupil's login is gone; its papers stay with the class.
  void removedPupilCannotLogIn() {
    auto admin = classroom::connect(server_.admin(db_));
    classroom::removePupil(*admin, names_["Y"], "丙");
    QVERIFY_THROWS_EXCEPTION(classroom::ClassError, as("C"));
    pqxx::read_transaction t(*admin);
    QCOMPARE(t.exec_params("SELECT count(*) FROM suanlingbao.answers WHERE pupil = $1",
                           names_["C"])[0][0]
                 .as<int>(),
             5);
  }
};

QTEST_GUILESS_MAIN(TestClassSecurity)
#include "tst_class_security.moc"
