// The names a class lives under and the connection lines, without a server: which class names
// are taken, when TLS is asked for, and the password's making.
#include <QtTest>
#include <set>

#include "class_error.h"
#include "class_names.h"

// Drives the pure text functions of the classroom code: name checks, connection-line building and
// password making. Qt Test runs each slot ending in _data first and then calls the slot of the
// same name once per row, so a new case is usually just a new row. Refusals arrive as ClassError,
// and where the message is tested only its opening words are compared. The slots share no fields,
// but the environment of the process is common to them: libpq takes defaults from PG* variables,
// so several slots clear or set these before calling withSafeSsl.
class TestClassNames : public QObject {
  Q_OBJECT

 private slots:
  void className_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("letters and digits") << "c3a" << true;
    QTest::newRow("starts with a digit") << "3a" << true;
    QTest::newRow("underscore inside") << "2027_3a" << true;
    // This row and the next fix the limit from both sides: 30 characters pass, 31 do not.
    QTest::newRow("30 characters") << QString(30, 'a') << true;
    QTest::newRow("31 characters") << QString(31, 'a') << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("starts with underscore") << "_3a" << false;
    QTest::newRow("capital letter") << "C3a" << false;
    QTest::newRow("Chinese") << "三年级" << false;
    QTest::newRow("space") << "3 a" << false;
    QTest::newRow("quote and semicolon") << "3a'; DROP TABLE x;--" << false;
    QTest::newRow("double quote") << "3a\"" << false;
    QTest::newRow("hyphen") << "3-a" << false;
  }
  void className() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(classroom::isValidClassName(name.toStdString()), valid);
    // An accepted name is done here; checkClassName is only called for names that must be refused.
    if (valid) return;
    try {
      classroom::checkClassName(name.toStdString());
      // QFAIL does not raise a ClassError, so the catch below cannot take a wrongly accepted name
      // for a refusal.
      QFAIL("accepted");
    } catch (const classroom::ClassError& e) {
      QVERIFY2(QString(e.what()).startsWith("班级名只能用"), e.what());
    }
  }

  void pupilName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("Chinese") << "小明" << true;
    // Unlike a class name, a pupil's name may hold quotes and semicolons; the rows refused below
    // are the empty, the overlong and those with control characters.
    QTest::newRow("quotes and semicolons stay data") << "O'Brien\"; DROP ROLE x;--" << true;
    // The limit counts characters, not bytes: this one takes three bytes in UTF-8, so 60 of them
    // are 180 bytes and still pass.
    QTest::newRow("60 Chinese characters") << QString(60, QChar(0x5B66)) << true;
    QTest::newRow("61 Chinese characters") << QString(61, QChar(0x5B66)) << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("new line") << "小\n明" << false;
    QTest::newRow("tab") << "小\t明" << false;
  }
  void pupilName() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    bool accepted = true;
    try {
      classroom::checkPupilName(name.toStdString());
    } catch (const classroom::ClassError&) {
      accepted = false;
    }
    QCOMPARE(accepted, valid);
  }

  // What withSafeSsl adds: sslmode=require for a server elsewhere, verify-full with a root
  // certificate, nothing for a local one or where the line says already.
  void safeSsl_data() {
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<QString>("sslmode");  // the line's sslmode afterwards; "" none
    QTest::newRow("school server") << "host=db.school.example dbname=s"
                                   << "require";
    QTest::newRow("URI") << "postgresql://db.school.example:5433/s"
                         << "require";
    QTest::newRow("IP address elsewhere") << "hostaddr=10.1.2.3 dbname=s"
                                          << "require";
    // One remote host in the list is enough, because a single sslmode covers every host the line
    // names.
    QTest::newRow("local then remote") << "host=localhost,db.school.example"
                                       << "require";
    QTest::newRow("root certificate") << "host=db.school.example sslrootcert=/etc/ca.crt"
                                      << "verify-full";
    QTest::newRow("asked for already") << "host=db.school.example sslmode=verify-ca"
                                       << "verify-ca";
    // A mode written in the line stands, even one weaker than what would have been added.
    QTest::newRow("the line's own choice") << "host=db.school.example sslmode=disable"
                                           << "disable";
    // libpq reads a host that begins with a slash as the directory of a Unix socket, not as a
    // network name.
    QTest::newRow("socket") << "host=/var/run/postgresql dbname=s"
                            << "";
    QTest::newRow("loopback") << "host=127.0.0.1 dbname=s"
                              << "";
    QTest::newRow("IPv6 loopback") << "host=::1 dbname=s"
                                   << "";
    QTest::newRow("localhost") << "host=localhost dbname=s"
                               << "";
    // A service file can supply the host and sslmode itself, so nothing is added over it.
    QTest::newRow("a service decides") << "service=school"
                                       << "";
  }
  void safeSsl() {
    QFETCH(QString, conninfo);
    QFETCH(QString, sslmode);
    // Cleared so that the result depends on the row alone and not on the shell the tests were
    // started from.
    qunsetenv("PGHOST");
    qunsetenv("PGSSLMODE");
    qunsetenv("PGSERVICE");
    qunsetenv("PGSSLROOTCERT");
    const QString out = QString::fromStdString(classroom::withSafeSsl(conninfo.toStdString()));
    static const QRegularExpression mode("sslmode=(\\S+)");
    const auto m = mode.match(out);
    // Without a match this compares a null QString, which equals the empty text in the rows that
    // expect no sslmode.
    QCOMPARE(m.hasMatch() ? m.captured(1) : QString(), sslmode);
  }

  void connectTimeout_data() {
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<QString>("timeout");
    QTest::newRow("none named") << "host=db.school.example"
                                << "10";
    QTest::newRow("the line's own") << "host=db.school.example connect_timeout=3"
                                    << "3";
  }
  void connectTimeout() {
    QFETCH(QString, conninfo);
    QFETCH(QString, timeout);
    qunsetenv("PGCONNECT_TIMEOUT");
    const QString out = QString::fromStdString(classroom::withSafeSsl(conninfo.toStdString()));
    // Exactly one: a line that brings connect_timeout=3 must keep it and not gain a second entry
    // of 10.
    QCOMPARE(out.count("connect_timeout="), 1);
    QVERIFY2(out.contains("connect_timeout=" + timeout), qPrintable(out));
  }

  // The line itself names no host, so the remote server is known only from PGHOST; TLS must be
  // asked for all the same.
  void safeSslFromEnvironment() {
    qputenv("PGHOST", "db.school.example");
    const std::string out = classroom::withSafeSsl("dbname=s");
    // Removed before the check, since a failing QVERIFY2 leaves the slot at once and PGHOST would
    // stay set for later ones.
    qunsetenv("PGHOST");
    QVERIFY2(out.find("sslmode=require") != std::string::npos, out.c_str());
  }

  void badLineTold() {
    try {
      (void)classroom::withSafeSsl("host=db port");
      QFAIL("accepted");
    } catch (const classroom::ClassError& e) {
      QVERIFY2(QString(e.what()).startsWith("连接服务器的文字看不懂"), e.what());
    }
  }

  void pairsQuoteWhatNeedsIt_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pair");
    QTest::newRow("plain") << "abc"
                           << "k=abc";
    QTest::newRow("space") << "a b"
                           << "k='a b'";
    // Without the C++ escapes, the value a'b\c becomes k='a\'b\\c': a backslash goes before the
    // quote and before the backslash, and the whole is quoted.
    QTest::newRow("quote and backslash") << "a'b\\c"
                                         << "k='a\\'b\\\\c'";
    // The quotes are needed here too: libpq skips blanks after an equals sign, so a bare k= would
    // take the next pair as its value.
    QTest::newRow("empty") << ""
                           << "k=''";
  }
  void pairsQuoteWhatNeedsIt() {
    QFETCH(QString, value);
    QFETCH(QString, pair);
    QCOMPARE(QString::fromStdString(classroom::conninfoPair("k", value.toStdString())), pair);
  }

  void passwords() {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
      const std::string p = classroom::randomPassword();
      QCOMPARE(p.size(), 32u);
      // Letters and digits alone need no quoting in a connection line. The cast is there because
      // isalnum is undefined for negative char values.
      for (char c : p) QVERIFY(std::isalnum(static_cast<unsigned char>(c)));
      seen.insert(p);
    }
    QCOMPARE(seen.size(), 50u);
  }
};

QTEST_GUILESS_MAIN(TestClassNames)
#include "tst_class_names.moc"
