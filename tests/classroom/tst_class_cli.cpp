// suanlingbao-class as a teacher runs it, against the test server: the administrator named by
// PG* variables, the line it prints tried with psql itself.
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>
#include <pqxx/pqxx>

#include "class_test_server.h"

namespace {

struct Run {
  int code = -1;
  QString out;
  QString err;
  QString lastLine() const { return out.trimmed().split('\n').last(); }
};

}  // namespace

class TestClassCli : public QObject {
  Q_OBJECT

  ClassServer server_;
  std::string db_;

  QProcessEnvironment adminEnvironment() {
    // The administrator as a teacher names it: PG* variables, no -d.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString admin = QString::fromStdString(server_.admin(db_));
    for (const QString& pair : admin.split(' ')) {
      const auto eq = pair.indexOf('=');
      const QString key = pair.left(eq);
      const QString var = key == "host"   ? "PGHOST"
                          : key == "port" ? "PGPORT"
                          : key == "user" ? "PGUSER"
                                          : "PGDATABASE";
      env.insert(var, pair.mid(eq + 1));
    }
    return env;
  }

  Run run(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("SLB_CLASS_PROGRAM"), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }
  Run cls(const QStringList& args) { return run(args, adminEnvironment()); }

  // psql with nothing but the line (no PG* variables of ours).
  Run psql(const QString& line, const QString& sql) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"PGHOST", "PGPORT", "PGUSER", "PGDATABASE"}) env.remove(var);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(server_.psql()), {line, "-tAXc", sql});
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

 private slots:
  void initTestCase() {
    QString why;
    QVERIFY2(server_.open(&why), qPrintable(why));
    QVERIFY(!qEnvironmentVariable("SLB_CLASS_PROGRAM").isEmpty());
    db_ = server_.freshDatabase();
  }

  void initTwice() {
    const QString c = QString::fromStdString(ClassServer::unique("c"));
    for (int i = 0; i < 2; ++i) {
      const Run r = cls({"init", c});
      QVERIFY2(r.code == 0, qPrintable(r.err));
      QVERIFY2(r.out.startsWith("班级 " + c + " 已经建好"), qPrintable(r.out));
    }
  }

  // The last line of add-pupil is what a family pastes: psql takes it, logs in as the pupil, and
  // the password is really checked.
  void linePastedIntoPsql() {
    const QString c = QString::fromStdString(ClassServer::unique("c"));
    QCOMPARE(cls({"init", c}).code, 0);
    const QString name = "O'Brien\"; DROP ROLE postgres;--";
    const Run added = cls({"--public-host", "127.0.0.1", "add-pupil", c, name});
    QVERIFY2(added.code == 0, qPrintable(added.err));
    const QString line = added.lastLine();
    QVERIFY2(line.contains(" sslmode=prefer"), qPrintable(line));
    QVERIFY2(added.err.contains("--public-host"), qPrintable(added.err));  // told it is local
    const Run ok = psql(line, "select current_user");
    QVERIFY2(ok.code == 0, qPrintable(ok.err));
    QCOMPARE(ok.out.trimmed(), "slb_pupil_" + c + "_1");
    QVERIFY(psql(QString(line).replace("password=", "password=x"), "select 1").code != 0);

    // The name with quotes and a semicolon is data: listed exactly, the admin role untouched.
    const Run listed = cls({"pupils", c});
    QVERIFY2(listed.out.contains("\t" + name + "\t"), qPrintable(listed.out));
    QCOMPARE(cls({"pupils", c}).code, 0);

    const Run removed = cls({"remove-pupil", c, name});
    QVERIFY2(removed.code == 0, qPrintable(removed.err));
    QVERIFY(psql(line, "select 1").code != 0);
    QVERIFY(cls({"pupils", c}).out.contains(name + "（已取消）"));
  }

  void lineForAServerElsewhere_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("ending");
    QTest::newRow("TLS required") << QStringList{"--public-host", "db.school.example"}
                                  << "sslmode=require";
    QTest::newRow("certificate checked")
        << QStringList{"--public-host", "db.school.example", "--root-cert", "/etc/school.crt"}
        << "sslrootcert=/etc/school.crt sslmode=verify-full";
  }
  void lineForAServerElsewhere() {
    QFETCH(QStringList, options);
    QFETCH(QString, ending);
    const QString c = QString::fromStdString(ClassServer::unique("c"));
    QCOMPARE(cls({"init", c}).code, 0);
    const Run r = cls(options + QStringList{"add-pupil", c, "小明"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.lastLine().startsWith("host=db.school.example port="), qPrintable(r.lastLine()));
    QVERIFY2(r.lastLine().endsWith(ending), qPrintable(r.lastLine()));
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
  }

  // A second teacher on the same class: each login reads the class's pupils. A role name with a
  // quote, a space and a semicolon is one name (a quoted identifier), in the line too.
  void twoTeachers() {
    const QString c = QString::fromStdString(ClassServer::unique("c"));
    QCOMPARE(cls({"init", c}).code, 0);
    QCOMPARE(cls({"add-pupil", c, "小红"}).code, 0);
    for (const char* teacher : {"wang", "li\"; DROP ROLE postgres;--"}) {
      const QString role = QString(teacher) + QString::fromStdString(ClassServer::unique("_"));
      const Run r = cls({"--public-host", "127.0.0.1", "add-teacher", c, role});
      QVERIFY2(r.code == 0, qPrintable(r.err));
      const Run read = psql(r.lastLine(), "select display_name from suanlingbao.class_pupils");
      QVERIFY2(read.code == 0, qPrintable(read.err));
      QCOMPARE(read.out.trimmed(), QString("小红"));
    }
  }

  // On a terminal, a server that asks for a password gets one typed; the right one goes in, a
  // wrong one is refused in Chinese. (script(1) gives the program a terminal.)
  void passwordTypedOnTerminal_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::newRow("right password") << "Sesame-42" << 0 << "已经建好";
    QTest::newRow("wrong password") << "sesame-42" << 1 << "服务器不让这个登录进来";
  }
  void passwordTypedOnTerminal() {
    QFETCH(QString, typed);
    QFETCH(int, code);
    QFETCH(QString, said);
    const std::string head = ClassServer::unique("head");
    {
      pqxx::connection c(server_.admin(db_));
      pqxx::nontransaction t(c);
      t.exec("CREATE ROLE " + t.quote_name(head) + " LOGIN SUPERUSER PASSWORD 'Sesame-42'");
    }
    const QString conninfo =
        QString("host=%1 port=%2 user=%3 dbname=%4")
            .arg(QString::fromStdString(server_.tcpHost()), QString::fromStdString(server_.port()),
                 QString::fromStdString(head), QString::fromStdString(db_));
    const QString command = QString("%1 -d '%2' init %3")
                                .arg(qEnvironmentVariable("SLB_CLASS_PROGRAM"), conninfo,
                                     QString::fromStdString(ClassServer::unique("c")));
    QProcess p;
    p.start("script", {"-qec", command, "/dev/null"});
    QVERIFY(p.waitForStarted());
    p.write((typed + "\n").toUtf8());
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAll());
    QVERIFY2(out.contains("服务器的密码："), qPrintable(out));
    QVERIFY2(out.contains(said), qPrintable(out));
    QCOMPARE(p.exitCode(), code);
  }

  void refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("class name with a quote")
        << QStringList{"init", "3a'; DROP TABLE x;--"} << 1 << "班级名只能用";
    QTest::newRow("class not made")
        << QStringList{"add-pupil", "nosuchclass", "小明"} << 1 << "服务器上没有这个班级";
    QTest::newRow("unknown command") << QStringList{"frob", "3a"} << 2 << "用法";
    QTest::newRow("missing name") << QStringList{"add-pupil", "3a"} << 2 << "用法";
    QTest::newRow("server gone") << QStringList{"-d", "host=127.0.0.1 port=1 connect_timeout=5",
                                                "init", "c3a"}
                                 << 1 << "连不上班级的服务器";
    QTest::newRow("bad connection text")
        << QStringList{"-d", "host=db dbname='school", "init", "c3a"} << 1
        << "连接服务器的文字看不懂";
    // libpq quotes what it could not read: a password pasted without its key is not shown.
    QTest::newRow("a password without its key")
        << QStringList{"-d", "host=db user=a Sesame-42", "init", "c3a"} << 1
        << "连接服务器的文字看不懂";
  }
  void refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    const Run r = cls(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("Sesame-42")), qPrintable(r.err));
  }
};

QTEST_GUILESS_MAIN(TestClassCli)
#include "tst_class_cli.moc"
