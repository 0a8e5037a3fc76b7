// A child's folder joined to a class on the real test server: the line checked once, the password
// in the password file only, and every kept paper on the server exactly once — sent by many pupils
// at once, across a server that goes away mid-send, and by a sender killed mid-send.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <barrier>
#include <fstream>
#include <pqxx/pqxx>
#include <sstream>
#include <thread>

#include "answer_store.h"
#include "class_admin.h"
#include "class_error.h"
#include "class_link.h"
#include "class_names.h"
#include "class_papers.h"
#include "class_schema.h"
#include "class_sender.h"
#include "class_server.h"
#include "class_test_server.h"
#include "kept_paper.h"

namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

std::string passwordOf(const std::string& line) {
  const auto at = line.find("password=") + 9;
  return line.substr(at, line.find(' ', at) - at);
}

// `count` papers kept in the folder's store as a hand-in keeps them.
void keepPapers(const fs::path& folder, int count, int answers = 10) {
  AnswerStore store(answerStoreBeside(folder));
  for (int k = 0; k < count; ++k)
    store.keep(samplePaper(answers, "2027年1月5日 08:00:" + std::to_string(10 + k % 50), k));
}

// A class on the server with pupils, each pupil's folder joined to it (password file in `home`).
struct Class {
  std::string admin;  // the administrator on the class's database
  std::string name;
  std::vector<fs::path> folders;
  std::vector<std::string> lines;
};

Class makeClass(ClassServer& server, const fs::path& home, int pupils) {
  Class c;
  const std::string db = server.freshDatabase();
  c.admin = server.admin(db);
  c.name = ClassServer::unique("s");
  auto admin = classroom::connect(c.admin);
  classroom::init(*admin, c.name);
  classroom::PublicAddress where;
  where.host = server.tcpHost();
  for (int k = 0; k < pupils; ++k) {
    c.lines.push_back(classroom::addPupil(*admin, c.name, "孩子" + std::to_string(k), where));
    c.folders.push_back(home / ("child" + std::to_string(k)));
    fs::create_directories(c.folders.back());
    classroom::joinClass(c.folders.back(), c.lines.back(), classroom::passwordFile(), 0);
  }
  return c;
}

long long serverCount(const std::string& admin, const std::string& sql) {
  pqxx::connection c(admin);
  pqxx::read_transaction t(c);
  return t.exec(sql)[0][0].as<long long>();
}

// Papers, distinct papers and answers the server holds.
struct Held {
  long long papers, distinct, answers;
};
Held held(const std::string& admin) {
  return {serverCount(admin, "SELECT count(*) FROM suanlingbao.papers"),
          serverCount(admin, "SELECT count(DISTINCT (pupil, paper_uid)) FROM suanlingbao.papers"),
          serverCount(admin, "SELECT count(*) FROM suanlingbao.answers")};
}

}  // namespace

class TestClassSender : public QObject {
  Q_OBJECT

  ClassServer server_;
  QTemporaryDir home_;

  fs::path home() const { return home_.path().toStdString(); }

 private slots:
  void initTestCase() {
    QString why;
    QVERIFY2(server_.open(&why), qPrintable(why));
    QVERIFY(home_.isValid());
    // The family's password file, as libpq reads it.
    qputenv("PGPASSFILE", QFile::encodeName(home_.filePath(".pgpass")));
  }

  void joinKeepsThePasswordOutOfTheFolder() {
    const Class c = makeClass(server_, home() / "join", 1);
    const std::string link = fileText(c.folders[0] / classroom::kLinkFileName);
    const std::string password = passwordOf(c.lines[0]);
    QVERIFY(link.find("user=") != std::string::npos);
    QVERIFY(link.find(password) == std::string::npos);
    QVERIFY(link.find("password") == std::string::npos);
    struct stat st {};
    QCOMPARE(::stat(classroom::passwordFile().c_str(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0600u);
    QVERIFY(fileText(classroom::passwordFile()).find(":" + password + "\n") != std::string::npos);
  }

  void everyPaperSentOnceAndMarked() {
    const Class c = makeClass(server_, home() / "once", 1);
    keepPapers(c.folders[0], 3);
    classroom::SendResult r = classroom::sendUnsent(c.folders[0]);
    QCOMPARE(r.sent, 3);
    QCOMPARE(r.left, 0);
    QCOMPARE(classroom::statusLine(r), std::string("已送到班级"));
    r = classroom::sendUnsent(c.folders[0]);
    QCOMPARE(r.sent, 0);
    keepPapers(c.folders[0], 1);  // the next hand-in
    QCOMPARE(classroom::sendUnsent(c.folders[0]).sent, 1);
    const Held h = held(c.admin);
    QCOMPARE(h.papers, 4);
    QCOMPARE(h.answers, 40);
  }

  // The server committed, and we died before our mark: sent again, kept once.
  void sentAgainAfterACrashKeptOnce() {
    const Class c = makeClass(server_, home() / "crash", 1);
    keepPapers(c.folders[0], 2);
    const auto link = classroom::readClassLink(c.folders[0]);
    const auto queue = unsentPapers(answerStoreBeside(c.folders[0]), link->classKey, 0);
    QCOMPARE(queue.size(), 2u);
    QCOMPARE(queue[0].uid.size(), 36u);
    QVERIFY(queue[0].uid != queue[1].uid);
    {
      pqxx::connection pupil(classroom::withSafeSsl(link->conninfo));
      QVERIFY(classroom::sendPaper(pupil, queue[0].uid, queue[0].paper));
    }
    const classroom::SendResult r = classroom::sendUnsent(c.folders[0]);
    QCOMPARE(r.sent, 2);
    QCOMPARE(r.left, 0);
    const Held h = held(c.admin);
    QCOMPARE(h.papers, 2);
    QCOMPARE(h.distinct, 2);
  }

  // 30 pupils hand in at once, each folder's sender started twice over.
  void thirtyPupilsAtOnce() {
    const Class c = makeClass(server_, home() / "thirty", 30);
    for (const fs::path& folder : c.folders) keepPapers(folder, 4);
    std::barrier start(60);
    std::atomic<int> sent = 0;
    std::atomic<int> left = 0;
    std::vector<std::thread> senders;
    for (int k = 0; k < 60; ++k) {
      senders.emplace_back([&, k] {
        start.arrive_and_wait();
        const classroom::SendResult r = classroom::sendUnsent(c.folders[k % 30]);
        sent += r.sent;
        left += r.left;
      });
    }
    for (std::thread& t : senders) t.join();
    QCOMPARE(left.load(), 0);
    QVERIFY(sent >= 120);  // both senders of a folder may send a paper; the server keeps one
    const Held h = held(c.admin);
    QCOMPARE(h.papers, 120);
    QCOMPARE(h.distinct, 120);
    QCOMPARE(h.answers, 1200);
    QCOMPARE(serverCount(c.admin, "SELECT count(DISTINCT pupil) FROM suanlingbao.papers"), 30);
    for (const fs::path& folder : c.folders) QCOMPARE(classroom::sendUnsent(folder).left, 0);
  }

  // A server of this test's own goes away mid-send and comes back: nothing lost, nothing twice.
  void serverGoneMidSendAndBack() {
    const QString script = qEnvironmentVariable("SLB_SOURCE_DIR") + "/scripts/pg-test-server";
    QTemporaryDir own;
    QVERIFY(own.isValid());
    QCOMPARE(QProcess::execute(script, {"start", own.path()}), 0);
    const auto stopOwn = qScopeGuard([&] { QProcess::execute(script, {"stop", own.path()}); });
    const QByteArray saved = qgetenv("SLB_PG_ENV");
    qputenv("SLB_PG_ENV", QFile::encodeName(own.filePath("pg.env")));
    ClassServer other;
    QString why;
    const bool opened = other.open(&why);
    qputenv("SLB_PG_ENV", saved);
    QVERIFY2(opened, qPrintable(why));

    const Class c = makeClass(other, home() / "restart", 1);
    keepPapers(c.folders[0], 300, 20);
    classroom::SendResult first;
    std::thread sender([&] { first = classroom::sendUnsent(c.folders[0]); });
    QTRY_VERIFY_WITH_TIMEOUT(serverCount(c.admin, "SELECT count(*) FROM suanlingbao.papers") > 0,
                             20000);
    QCOMPARE(QProcess::execute(script, {"halt", own.path()}), 0);
    sender.join();
    QVERIFY(first.left > 0);
    QCOMPARE(classroom::statusLine(first),
             "还有 " + std::to_string(first.left) + " 张试卷没送到班级（连不上服务器）");
    const classroom::SendResult down = classroom::sendUnsent(c.folders[0]);
    QCOMPARE(down.sent, 0);
    QCOMPARE(down.left, first.left);
    QCOMPARE(QProcess::execute(script, {"resume", own.path()}), 0);
    const classroom::SendResult again = classroom::sendUnsent(c.folders[0]);
    QCOMPARE(again.left, 0);
    const Held h = held(c.admin);
    QCOMPARE(h.papers, 300);
    QCOMPARE(h.distinct, 300);
    QCOMPARE(h.answers, 6000);
  }

  // kill -9 while the sender is sending; the next start sends the rest, each kept once.
  void senderKilledMidSend() {
    const Class c = makeClass(server_, home() / "killed", 1);
    keepPapers(c.folders[0], 400, 20);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      (void)classroom::sendUnsent(c.folders[0]);
      _exit(0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(serverCount(c.admin, "SELECT count(*) FROM suanlingbao.papers") > 0,
                             20000);
    QCOMPARE(kill(child, SIGKILL), 0);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status), "the sender finished before it was killed: send more papers");
    const classroom::SendResult r = classroom::sendUnsent(c.folders[0]);
    QCOMPARE(r.left, 0);
    QVERIFY(r.sent > 0);
    const Held h = held(c.admin);
    QCOMPARE(h.papers, 400);
    QCOMPARE(h.distinct, 400);
    QCOMPARE(h.answers, 8000);
  }

  void joinRefused_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("says");
    const std::string port = server_.port();
    QTest::newRow("not a connection line") << "host=127.0.0.1 port"
                                           << "这行班级连接写得不对";
    QTest::newRow("unclosed quote") << "host='127.0.0.1 user=a"
                                    << "这行班级连接写得不对";
    QTest::newRow("password without its key") << "host=127.0.0.1 user=a secret1"
                                              << "这行班级连接写得不对";
    QTest::newRow("password as an option") << "host=127.0.0.1 secret1=x"
                                           << "这行班级连接写得不对";
    QTest::newRow("far server without TLS")
        << "host=192.0.2.7 user=a password=secret1 sslmode=disable"
        << "连接必须加密";
    QTest::newRow("far server preferring plain")
        << "postgresql://a:secret1@192.0.2.7/d?sslmode=prefer"
        << "连接必须加密";
    QTest::newRow("no login name") << "host=127.0.0.1 password=secret1"
                                   << "没有登录名";
    QTest::newRow("wrong password")
        << QString::fromStdString("host=127.0.0.1 port=" + port +
                                  " user=postgres dbname=postgres password=secret1")
        << "服务器不让这个登录进来";
    QTest::newRow("server gone") << "host=127.0.0.1 port=1 user=a dbname=d password=secret1"
                                 << "连不上班级的服务器";
  }
  void joinRefused() {
    QFETCH(QString, line);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path pgpass = folder / "pgpass";
    try {
      classroom::joinClass(folder, line.toStdString(), pgpass, 0);
      QFAIL("joined");
    } catch (const classroom::ClassError& e) {
      const QString what = QString::fromUtf8(e.what());
      QVERIFY2(what.contains(says), qPrintable(what));
      QVERIFY2(!what.contains("secret1"), qPrintable(what));
    }
    QVERIFY(!fs::exists(folder / classroom::kLinkFileName));
    QVERIFY(!fs::exists(pgpass));
  }

  void passwordFileRules_data() {
    QTest::addColumn<QString>("before");  // "" for none, "link" for a symlink, "dir" a folder
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("after");  // "" when refused and left as it was
    const QString ours = "h:5432:d:u:new\n";
    QTest::newRow("none yet") << "" << 0 << ours;
    QTest::newRow("others' lines kept") << "# mine\nother:5432:*:me:pw\n"
                                        << 0600 << "# mine\nother:5432:*:me:pw\n" + ours;
    QTest::newRow("our old line replaced") << "a:1:b:c:d\nh:5432:d:u:old\n"
                                           << 0600 << "a:1:b:c:d\n" + ours;
    QTest::newRow("readable by others") << "a:1:b:c:d\n" << 0644 << "";
    QTest::newRow("group writable") << "a:1:b:c:d\n" << 0620 << "";
    QTest::newRow("a symlink") << "link" << 0600 << "";
    QTest::newRow("a folder") << "dir" << 0700 << "";
  }
  void passwordFileRules() {
    QFETCH(QString, before);
    QFETCH(int, mode);
    QFETCH(QString, after);
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / ".pgpass";
    const fs::path target = fs::path(dir.path().toStdString()) / "target";
    if (before == "link") {
      writeText(target, "a:1:b:c:d\n");
      ::chmod(target.c_str(), 0600);
      fs::create_symlink(target, file);
    } else if (before == "dir") {
      fs::create_directory(file);
    } else if (!before.isEmpty()) {
      writeText(file, before.toStdString());
      ::chmod(file.c_str(), static_cast<mode_t>(mode));
    }
    try {
      classroom::storePassword(file, "h", "5432", "d", "u", "new");
      QVERIFY2(!after.isEmpty(), "written where it must not be");
      QCOMPARE(QString::fromStdString(fileText(file)), after);
      struct stat st {};
      QCOMPARE(::lstat(file.c_str(), &st), 0);
      QCOMPARE(st.st_mode & 07777, 0600u);
    } catch (const classroom::ClassError& e) {
      QVERIFY2(after.isEmpty(), e.what());
      QVERIFY(QString::fromUtf8(e.what()).contains("程序不会改动它"));
      if (before == "link") QCOMPARE(fileText(target), std::string("a:1:b:c:d\n"));
      if (before != "link" && before != "dir")
        QCOMPARE(QString::fromStdString(fileText(file)), before);
    }
  }

  // The server not there: the papers wait, the reason in Chinese; after leaving, they stay.
  void unreachableThenLeft() {
    const Class c = makeClass(server_, home() / "away", 1);
    keepPapers(c.folders[0], 2);
    // The link as it is kept, pointed at a port where nothing listens.
    const fs::path ini = c.folders[0] / classroom::kLinkFileName;
    std::string text = fileText(ini);
    const std::string port = "port=" + server_.port();
    text.replace(text.find(port), port.size(), "port=1");
    writeText(ini, text);
    const classroom::SendResult r = classroom::sendUnsent(c.folders[0]);
    QCOMPARE(classroom::statusLine(r), std::string("还有 2 张试卷没送到班级（连不上服务器）"));
    QVERIFY(classroom::leaveClass(c.folders[0]));
    QVERIFY(!classroom::sendUnsent(c.folders[0]).joined);
    QCOMPARE(readAnswerStore(answerStoreBeside(c.folders[0])).papers.size(), 2u);
  }

  // A login the server refuses: the papers wait, and the line says why.
  void standingWhenRefused_data() {
    QTest::addColumn<bool>("removed");  // else the password is wrong
    QTest::newRow("wrong password") << false;
    QTest::newRow("pupil removed by the teacher") << true;
  }
  void standingWhenRefused() {
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", QFile::encodeName(dir.filePath(".pgpass")));
    const auto restore = qScopeGuard([&] { qputenv("PGPASSFILE", saved); });
    const Class c = makeClass(server_, dir.path().toStdString(), 1);
    keepPapers(c.folders[0], 1);
    if (removed) {
      auto admin = classroom::connect(c.admin);
      classroom::removePupil(*admin, c.name, "孩子0");
    } else {
      std::string text = fileText(classroom::passwordFile());
      const std::string password = passwordOf(c.lines[0]);
      text.replace(text.find(password), password.size(), "wrong");
      writeText(classroom::passwordFile(), text);
    }
    QCOMPARE(classroom::statusLine(classroom::sendUnsent(c.folders[0])),
             std::string("还有 1 张试卷没送到班级（登录被拒绝）"));
    QCOMPARE(held(c.admin).papers, 0);
  }

  // The thread: a pass at start and one at every wake, with the result handed back.
  void senderThreadSendsOnWake() {
    const Class c = makeClass(server_, home() / "thread", 1);
    keepPapers(c.folders[0], 1);
    std::atomic<int> sent = 0;
    classroom::ClassSender sender(c.folders[0],
                                  [&](const classroom::SendResult& r) { sent += r.sent; });
    QTRY_COMPARE(sent.load(), 1);
    keepPapers(c.folders[0], 2);
    sender.wake();
    QTRY_COMPARE(sent.load(), 3);
    QCOMPARE(held(c.admin).papers, 3);
  }
};

QTEST_GUILESS_MAIN(TestClassSender)
#include "tst_class_sender.moc"
