// The class tables on a real server: made by init, safe to make again, an older version upgraded
// with every row kept, a newer one left alone, and a paper sent twice kept once.
#include <QtTest>
#include <atomic>
#include <pqxx/pqxx>
#include <thread>
#include <vector>

#include "class_admin.h"
#include "class_error.h"
#include "class_papers.h"
#include "class_schema.h"
#include "class_server.h"
#include "class_test_server.h"
#include "kept_paper.h"

namespace {

long long count(const std::string& conninfo, const std::string& sql) {
  pqxx::connection c(conninfo);
  pqxx::read_transaction t(c);
  return t.exec(sql)[0][0].as<long long>();
}

// The password out of a printed line (…password=XXXX sslmode=…).
std::string passwordOf(const std::string& line) {
  const auto at = line.find("password=") + 9;
  return line.substr(at, line.find(' ', at) - at);
}

// The printed line's host for the test server: its TCP address, where passwords are checked.
classroom::PublicAddress localHost() {
  classroom::PublicAddress where;
  where.host = "127.0.0.1";
  return where;
}

std::string userOf(const std::string& line) {
  const auto at = line.find("user=") + 5;
  return line.substr(at, line.find(' ', at) - at);
}

}  // namespace

class TestClassSchema : public QObject {
  Q_OBJECT

  ClassServer server_;

 private slots:
  void initTestCase() {
    QString why;
    QVERIFY2(server_.open(&why), qPrintable(why));
  }

  void initTwiceKeepsEverything() {
    const std::string db = server_.freshDatabase();
    const std::string cls = ClassServer::unique("c");
    auto admin = classroom::connect(server_.admin(db));
    classroom::init(*admin, cls);
    const std::string line = classroom::addPupil(*admin, cls, "小明", localHost());
    classroom::init(*admin, cls);
    classroom::init(*admin, ClassServer::unique("c"));  // a second class beside it
    QCOMPARE(classroom::serverSchemaVersion(*admin), classroom::schemaVersion());
    QCOMPARE(count(server_.admin(db), "SELECT count(*) FROM suanlingbao.classes"), 2);
    QCOMPARE(count(server_.admin(db), "SELECT count(*) FROM suanlingbao.pupils"), 1);
    // The pupil's login still works after the second init.
    auto pupil = classroom::connect(server_.tcp(userOf(line), passwordOf(line), db));
    QVERIFY(classroom::sendPaper(*pupil, "uid-1", samplePaper(3, "2027年1月5日 08:00:00")));
  }

  // Teachers running init at once on a new database: one makes the tables, the others wait for
  // it and find them made.
  void initAtOnce() {
    const std::string db = server_.freshDatabase();
    const std::string cls = ClassServer::unique("c");
    std::vector<std::thread> inits;
    std::atomic<int> failed = 0;
    for (int i = 0; i < 4; ++i) {
      inits.emplace_back([&] {
        try {
          auto admin = classroom::connect(server_.admin(db));
          classroom::init(*admin, cls);
        } catch (const std::exception& e) {
          qWarning() << e.what();
          ++failed;
        }
      });
    }
    for (auto& t : inits) t.join();
    QCOMPARE(failed.load(), 0);
    QCOMPARE(count(server_.admin(db), "SELECT count(*) FROM suanlingbao.classes"), 1);
    QCOMPARE(count(server_.admin(db), "SELECT max(version) FROM suanlingbao.schema_version"),
             classroom::schemaVersion());
  }

  void olderTablesUpgradedKeepEveryRow() {
    const std::string db = server_.freshDatabase();
    const std::string cls = ClassServer::unique("c");
    auto admin = classroom::connect(server_.admin(db));
    classroom::migrate(*admin, 1);
    QCOMPARE(classroom::serverSchemaVersion(*admin), 1);
    {
      // What the first version's tables held, written as its administrator would.
      pqxx::work t(*admin);
      t.exec_params("INSERT INTO suanlingbao.classes (name, teacher_role) VALUES ($1, $2)", cls,
                    "slb_teacher_" + cls);
      t.exec_params("INSERT INTO suanlingbao.pupils (login, class, display_name) VALUES ($1,$2,$3)",
                    "slb_pupil_" + cls + "_1", cls, "小红");
      const auto id =
          t.exec_params(
               "INSERT INTO suanlingbao.papers (class, pupil, paper_uid, date_line, drawn_at,"
               " handed_in_at, question_count, step_count, add_enabled, sub_enabled, mul_enabled,"
               " div_enabled, add_limit, sub_limit, mul_limit, div_limit, allow_negative, mode,"
               " score, minutes, seconds) VALUES ($1, $2, 'u1', 'd', now(), now(), 2, 1, true,"
               " false, false, false, '100', '100', '100', '100', false, 0, '100', 1, 2)"
               " RETURNING id",
               cls, "slb_pupil_" + cls + "_1")[0][0]
              .as<long long>();
      for (int row = 1; row <= 2; ++row) {
        t.exec_params(
            "INSERT INTO suanlingbao.answers (paper_id, class, pupil, position, question, answer,"
            " typed, right_answer) VALUES ($1, $2, $3, $4, '1＋1＝', '2', '2', true)",
            id, cls, "slb_pupil_" + cls + "_1", row);
      }
      t.commit();
    }
    classroom::init(*admin, cls);
    QCOMPARE(classroom::serverSchemaVersion(*admin), classroom::schemaVersion());
    QCOMPARE(count(server_.admin(db), "SELECT count(*) FROM suanlingbao.papers"), 1);
    QCOMPARE(count(server_.admin(db), "SELECT count(*) FROM suanlingbao.answers"), 2);
    // The newer version's view sees the old rows.
    const auto rows = classroom::pupils(*admin, cls);
    QCOMPARE(rows.size(), 1u);
    QCOMPARE(rows[0].name, std::string("小红"));
    QCOMPARE(rows[0].papers, 1);
  }

  void newerServerLeftAlone() {
    const std::string db = server_.freshDatabase();
    auto admin = classroom::connect(server_.admin(db));
    classroom::init(*admin, ClassServer::unique("c"));
    {
      pqxx::work t(*admin);
      t.exec_params("UPDATE suanlingbao.schema_version SET version = $1",
                    classroom::schemaVersion() + 1);
      t.commit();
    }
    QVERIFY_THROWS_EXCEPTION(classroom::ClassError,
                             classroom::init(*admin, ClassServer::unique("c")));
    QCOMPARE(classroom::serverSchemaVersion(*admin), classroom::schemaVersion() + 1);
    QCOMPARE(count(server_.admin(db), "SELECT count(*) FROM suanlingbao.classes"), 1);
  }

  // A login that owns something elsewhere cannot be dropped: it is kept unable to log in or to
  // act as a pupil, and the removal still happens.
  void removedPupilThatOwnsSomething() {
    const std::string db = server_.freshDatabase();
    const std::string cls = ClassServer::unique("c");
    auto admin = classroom::connect(server_.admin(db));
    classroom::init(*admin, cls);
    const std::string line = classroom::addPupil(*admin, cls, "小明", localHost());
    {
      pqxx::work t(*admin);
      t.exec("CREATE TABLE public.held (i int)");
      t.exec("ALTER TABLE public.held OWNER TO " + t.quote_name(userOf(line)));
      t.commit();
    }
    classroom::removePupil(*admin, cls, "小明");
    QVERIFY_THROWS_EXCEPTION(classroom::ClassError,
                             classroom::connect(server_.tcp(userOf(line), passwordOf(line), db)));
    QCOMPARE(count(server_.admin(db),
                   "SELECT count(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member"
                   " WHERE r.rolname LIKE 'slb_pupil_" +
                       cls + "_%'"),
             0);
    QCOMPARE(count(server_.admin(db),
                   "SELECT count(*) FROM pg_roles WHERE NOT rolcanlogin AND"
                   " rolname = '" +
                       userOf(line) + "'"),
             1);  // kept, not dropped
    QVERIFY(classroom::pupils(*admin, cls).at(0).removed);
  }

  // A connection open while the teacher removes the pupil sends nothing more: its login is no
  // longer a pupil's (refused by the server), and explain() says so in Chinese.
  void removedWhileConnected() {
    const std::string db = server_.freshDatabase();
    const std::string cls = ClassServer::unique("c");
    auto admin = classroom::connect(server_.admin(db));
    classroom::init(*admin, cls);
    const std::string line = classroom::addPupil(*admin, cls, "小明", localHost());
    auto pupil = classroom::connect(server_.tcp(userOf(line), passwordOf(line), db));
    QVERIFY(classroom::sendPaper(*pupil, "before", samplePaper(2, "d")));
    classroom::removePupil(*admin, cls, "小明");
    try {
      classroom::sendPaper(*pupil, "after", samplePaper(2, "d"));
      QFAIL("a removed pupil sent a paper");
    } catch (const std::exception& e) {
      const QString said = QString::fromStdString(classroom::explain(e));
      QVERIFY2(said.startsWith("这个登录没有权限") || said.contains("不在班级里"),
               qPrintable(said));
    }
    QCOMPARE(count(server_.admin(db), "SELECT count(*) FROM suanlingbao.papers"), 1);
  }

  void paperSentTwiceKeptOnce() {
    const std::string db = server_.freshDatabase();
    const std::string cls = ClassServer::unique("c");
    auto admin = classroom::connect(server_.admin(db));
    classroom::init(*admin, cls);
    const std::string line = classroom::addPupil(*admin, cls, "小明", localHost());
    auto pupil = classroom::connect(server_.tcp(userOf(line), passwordOf(line), db));
    KeptPaper paper = samplePaper(40, "2027年1月5日 08:00:00", 3);
    paper.answers[6].form = QuestionForm::kRemainder;
    QVERIFY(classroom::sendPaper(*pupil, "9b2f6c1e-0d1a-4f55-9a3e-1c2d3e4f5a6b", paper));
    QVERIFY(!classroom::sendPaper(*pupil, "9b2f6c1e-0d1a-4f55-9a3e-1c2d3e4f5a6b", paper));
    QVERIFY(classroom::sendPaper(*pupil, "another", paper));
    QCOMPARE(count(server_.admin(db), "SELECT count(*) FROM suanlingbao.papers"), 2);
    QCOMPARE(count(server_.admin(db), "SELECT count(*) FROM suanlingbao.answers"), 80);
    // What the server keeps is the paper as the child's store has it.
    pqxx::connection c(server_.admin(db));
    pqxx::read_transaction t(c);
    const auto r = t.exec(
        "SELECT count(*) FILTER (WHERE right_answer), count(*) FILTER (WHERE typed = ''),"
        " count(first_key_ms), min(question) FILTER (WHERE position = 7),"
        " sum(form) FILTER (WHERE position = 7), sum(form)"
        " FROM suanlingbao.answers a JOIN suanlingbao.papers p ON p.id = a.paper_id"
        " WHERE p.paper_uid = 'another'");
    long long right = 0;
    for (const auto& a : paper.answers) right += a.right ? 1 : 0;
    QCOMPARE(r[0][0].as<long long>(), right);
    QCOMPARE(r[0][1].as<long long>(), 8);   // every fifth row untouched
    QCOMPARE(r[0][2].as<long long>(), 32);  // key times only where typed
    QCOMPARE(r[0][3].as<std::string>(), paper.answers[6].question);
    QCOMPARE(r[0][4].as<int>(), static_cast<int>(QuestionForm::kRemainder));
    QCOMPARE(r[0][5].as<int>(), static_cast<int>(QuestionForm::kRemainder));  // the rest 求得数
    const auto p = t.exec(
        "SELECT (extract(epoch FROM handed_in_at) * 1000)::bigint, score, mode, add_limit"
        " FROM suanlingbao.papers WHERE paper_uid = 'another'");
    QCOMPARE(p[0][0].as<long long>(), paper.handedInAtMs);
    QCOMPARE(p[0][1].as<std::string>(), paper.score);
    QCOMPARE(p[0][2].as<int>(), static_cast<int>(paper.mode));
    QCOMPARE(p[0][3].as<std::string>(), paper.settings.addLimit);
  }
};

QTEST_GUILESS_MAIN(TestClassSchema)
#include "tst_class_schema.moc"
