// The answer password's settings file is its owner's alone, and suanlingbao-passwd, typed into
// on a terminal, asks for the current password before it sets a new one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

#include "answer_password.h"
#include "settings_folder.h"

namespace {

QString settingsFolder() { return QFileInfo(settingsFile()).absolutePath(); }

// The permission bits in octal, as ls and chmod write them.
QString modeOf(const QString& path) {
  struct stat st {};
  if (stat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("missing");
  return QString::number(st.st_mode & 07777, 8);
}

// What a user sees on the terminal while answering each prompt of the tool in turn.
struct TerminalRun {
  int exitCode = -1;
  QString screen;
};

// Reads what the tool writes until `enough` holds for the screen so far, or 10 s pass.
template <typename Enough>
void readScreen(int master, QByteArray& screen, Enough enough) {
  QDeadlineTimer deadline(10000);
  while (!enough(QString::fromUtf8(screen)) && !deadline.hasExpired()) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) return;  // the tool has closed the terminal
    screen.append(buf, n);
  }
}

TerminalRun runOnTerminal(const QStringList& answers) {
  TerminalRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  const QByteArray slaveName = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = ::open(slaveName.constData(), O_RDWR);  // the tool's controlling terminal
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    ::close(master);
    execl(PASSWD_TOOL, PASSWD_TOOL, static_cast<char*>(nullptr));
    _exit(127);
  }
  QByteArray screen;
  for (qsizetype i = 0; i < answers.size(); ++i) {
    // Type each answer once its prompt is on the screen, as a person would.
    readScreen(master, screen, [i](const QString& s) { return s.count(u": ") > i; });
    if (QString::fromUtf8(screen).count(u": ") <= i) break;
    const QByteArray line = answers[i].toUtf8() + "\n";
    if (::write(master, line.constData(), line.size()) != line.size()) break;
  }
  readScreen(master, screen, [](const QString&) { return false; });
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {  // still waiting for more than was typed
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ::close(master);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.screen = QString::fromUtf8(screen);
  return run;
}

}  // namespace

class PasswdTest : public QObject {
  Q_OBJECT

  QTemporaryDir config_;
  mode_t umask_ = 0;

 private slots:
  void initTestCase() {
    keepSettingsIn(config_);
    umask_ = umask(0);  // the most open umask there is: every right must come from the code
  }
  void cleanupTestCase() { umask(umask_); }
  void init() { QVERIFY(QDir(settingsFolder()).removeRecursively()); }

  void settingsFileIsPrivate_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("openBefore");  // folder and file already there, open to everyone
    QTest::newRow("store, new folder") << "store" << false;
    QTest::newRow("store, open folder and file") << "store" << true;
    QTest::newRow("reset, open folder and file") << "reset" << true;
    QTest::newRow("the tool, new folder") << "tool" << false;
  }
  void settingsFileIsPrivate() {
    QFETCH(QString, how);
    QFETCH(bool, openBefore);
    if (openBefore) {
      QVERIFY(QDir().mkpath(settingsFolder()));
      QFile f(settingsFile());
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.close();
      QVERIFY(chmod(QFile::encodeName(settingsFolder()).constData(), 0777) == 0);
      QVERIFY(chmod(QFile::encodeName(settingsFile()).constData(), 0666) == 0);
    }
    if (how == "store") {
      AnswerPassword::store(QStringLiteral("geheim"));
      QVERIFY(AnswerPassword().matches(QStringLiteral("geheim")));
    } else if (how == "reset") {
      AnswerPassword::reset();
    } else {
      QProcess tool;
      tool.start(QStringLiteral(PASSWD_TOOL), {});
      QVERIFY(tool.waitForStarted());
      tool.write("plumo\ngeheim\ngeheim\n");
      tool.closeWriteChannel();
      QVERIFY(tool.waitForFinished());
      QCOMPARE(tool.exitCode(), 0);
      QVERIFY(AnswerPassword().matches(QStringLiteral("geheim")));
    }
    QCOMPARE(modeOf(settingsFolder()), QStringLiteral("700"));
    QCOMPARE(modeOf(settingsFile()), QStringLiteral("600"));
  }

  // Typed on a terminal: the current password first (the shipped one while none is set), the
  // new one twice, none of them shown.
  void toolOnATerminal_data() {
    QTest::addColumn<QString>("before");  // set beforehand; empty for none
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("works");  // the password that shows the answers afterwards
    QTest::addColumn<QString>("said");   // the tool's last words
    QTest::newRow("none set: the shipped one lets a new one in")
        << QString() << QStringList{"plumo", "geheim", "geheim"} << 0 << "geheim"
        << "新密码已保存。";
    QTest::newRow("set: the current one lets a new one in")
        << "earlier" << QStringList{"earlier", "geheim", "geheim"} << 0 << "geheim"
        << "新密码已保存。";
    QTest::newRow("set: the shipped one is refused")
        << "earlier" << QStringList{"plumo"} << 1 << "earlier"
        << "当前密码不对，密码没有改变。";
    QTest::newRow("none set: a wrong one is refused")
        << QString() << QStringList{"geheim"} << 1 << "plumo"
        << "当前密码不对，密码没有改变。";
  }
  void toolOnATerminal() {
    QFETCH(QString, before);
    QFETCH(QStringList, typed);
    QFETCH(int, exitCode);
    QFETCH(QString, works);
    QFETCH(QString, said);
    if (!before.isEmpty()) AnswerPassword::store(before);

    const TerminalRun run = runOnTerminal(typed);
    QVERIFY2(run.screen.startsWith(QStringLiteral("当前密码: ")), qPrintable(run.screen));
    QVERIFY2(run.screen.trimmed().endsWith(said), qPrintable(run.screen));
    QCOMPARE(run.exitCode, exitCode);
    // A refused current password is not followed by the question for a new one.
    QCOMPARE(run.screen.contains(QStringLiteral("新密码: ")), exitCode == 0);
    for (const QString& t : typed) QVERIFY2(!run.screen.contains(t), qPrintable(run.screen));

    QVERIFY(AnswerPassword().matches(works));
    for (const char* other : {"geheim", "earlier", "plumo"})
      if (works != QLatin1String(other))
        QVERIFY(!AnswerPassword().matches(QString::fromLatin1(other)));
  }
};

QTEST_GUILESS_MAIN(PasswdTest)
#include "tst_passwd.moc"
