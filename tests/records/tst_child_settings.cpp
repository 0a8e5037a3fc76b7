// A child's settings file 出题设置.ini: what it keeps and reads back, the lines of later versions
// it carries along, and every file it cannot take (garbage, another program's, damaged, newer,
// a folder, unreadable) left byte for byte with the window on the layout's defaults.
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "as_nobody.h"
#include "child_settings.h"
#include "file_bytes.h"

namespace {

QString described(const ExerciseSettings& s) {
  return QStringLiteral(
             "%1道 %2步 +%3:%4 -%5:%6 ×%7:%8 ÷%9:%10 负%11 得数%12 进%13 退%14 不重%15 口诀%16")
      .arg(s.questionCount)
      .arg(s.stepCount)
      .arg(s.addEnabled)
      .arg(QString::fromStdString(s.addLimit))
      .arg(s.subEnabled)
      .arg(QString::fromStdString(s.subLimit))
      .arg(s.mulEnabled)
      .arg(QString::fromStdString(s.mulLimit))
      .arg(s.divEnabled)
      .arg(QString::fromStdString(s.divLimit))
      .arg(s.allowNegative)
      .arg(s.answerWithin)
      .arg(static_cast<int>(s.carry))
      .arg(static_cast<int>(s.borrow))
      .arg(s.noRepeats)
      .arg(s.withinTable);
}

// Fields not set here come from layoutDefaults(), among them subLimit, divEnabled and the paper
// options. kTwentyFile spells those defaults out, so a change to the layout's defaults has to be
// made there too.
ExerciseSettings twentyWithinTwenty() {
  ExerciseSettings s = ChildSettings::layoutDefaults();
  s.questionCount = 20;
  s.stepCount = 2;
  s.addLimit = "20";
  s.subEnabled = false;
  s.mulEnabled = true;
  s.mulLimit = "9";
  s.divLimit = "";  // an unticked operation's field may be empty
  s.allowNegative = true;
  return s;
}

const QByteArray kTwentyFile =
    "[算灵宝出题设置]\nversion=1\nquestionCount=20\nstepCount=2\naddEnabled=1\naddLimit=20\n"
    "subEnabled=0\nsubLimit=100\nmulEnabled=1\nmulLimit=9\ndivEnabled=0\ndivLimit=\n"
    "allowNegative=1\nanswerWithin=0\ncarry=any\nborrow=any\nnoRepeats=0\nwithinTable=0\n";

}  // namespace

class TestChildSettings : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  QString file() const { return dir_->filePath(ChildSettings::kFileName); }

 private slots:
  // Qt Test calls this before each test function and each data row. Replacing dir_ deletes the
  // previous folder, so no row sees a file left by another.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void keptAndReadBack() {
    ChildSettings none(dir_->path());
    QCOMPARE(none.state(), ChildSettings::State::kNoFile);
    QCOMPARE(described(none.settings()), described(ChildSettings::layoutDefaults()));
    QVERIFY(!QFile::exists(file()));  // reading makes nothing

    none.save(twentyWithinTwenty());
    QCOMPARE(fileBytes(file()), kTwentyFile);
    // A second object reads from the disk, so the comparison can't be met by values the first one
    // merely remembered.
    ChildSettings read(dir_->path());
    QCOMPARE(read.state(), ChildSettings::State::kRead);
    QCOMPARE(described(read.settings()), described(twentyWithinTwenty()));

    // A count typed into the list chooses none: the file keeps the count it had.
    ExerciseSettings typed = twentyWithinTwenty();
    typed.questionCount = 0;
    typed.addLimit = "50";
    read.save(typed);
    // The expected value changes only addLimit, from 20 to 50. The count passed to save() was 0,
    // so finding 20 here shows that it came from the file.
    QCOMPARE(described(ChildSettings(dir_->path()).settings()), described([] {
               ExerciseSettings s = twentyWithinTwenty();
               s.addLimit = "50";
               return s;
             }()));
    // Hidden files are listed as well, so a leftover whose name starts with a dot would also fail
    // the test.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{ChildSettings::kFileName});  // no new file left beside it
  }

  // An older file lacks later keys (they start at the defaults); a later version's keys, its
  // sections and comments are written back as they were.
  void otherVersionsLines() {
    // There is no version line, yet the file is accepted. The tab and space around = are trimmed,
    // and the 99 under [later] neither replaces the 30 nor counts as a repeated key.
    writeFile(file(),
              "[算灵宝出题设置]\r\nquestionCount\t= 30\r\n; 家长写的\r\nlaterOption=1\r\n"
              "\r\n[later]\r\nquestionCount=99\r\n");
    ChildSettings settings(dir_->path());
    QCOMPARE(settings.state(), ChildSettings::State::kRead);
    ExerciseSettings expected = ChildSettings::layoutDefaults();
    expected.questionCount = 30;
    QCOMPARE(described(settings.settings()), described(expected));

    settings.save(twentyWithinTwenty());
    // The known keys come first, with 20 in place of 30, then the carried lines in their old
    // order. laterOption must stay ahead of [later], or it would move into that section. The \r
    // line ends and the blank line are not kept.
    QCOMPARE(fileBytes(file()),
             kTwentyFile + "; 家长写的\nlaterOption=1\n[later]\nquestionCount=99\n");
    QCOMPARE(described(ChildSettings(dir_->path()).settings()), described(twentyWithinTwenty()));
  }

  // 锁定，孩子不能改: written only when set, read back, kept by a save that does not say, and a
  // window's save of a locked file writes nothing.
  void locked() {
    ChildSettings file(dir_->path());
    file.save(twentyWithinTwenty(), true);
    QCOMPARE(fileBytes(this->file()), kTwentyFile + "locked=1\n");
    ChildSettings read(dir_->path());
    QVERIFY(read.locked());
    read.save(twentyWithinTwenty());
    QVERIFY(ChildSettings(dir_->path()).locked());

    read.saveKeepingOptions(ChildSettings::layoutDefaults());
    QCOMPARE(fileBytes(this->file()), kTwentyFile + "locked=1\n");

    read.save(twentyWithinTwenty(), false);
    QCOMPARE(fileBytes(this->file()), kTwentyFile);
    QVERIFY(!ChildSettings(dir_->path()).locked());
  }

  // The paper options: kept and read back; a window's save keeps the file's own options, since
  // the window cannot show them and a parent may have changed them meanwhile.
  void paperOptions() {
    ExerciseSettings chosen = twentyWithinTwenty();
    chosen.answerWithin = true;
    chosen.carry = ColumnRule::kNo;
    chosen.borrow = ColumnRule::kYes;
    chosen.noRepeats = true;
    chosen.withinTable = true;
    ChildSettings(dir_->path()).save(chosen);
    QVERIFY(fileBytes(file()).endsWith(
        "answerWithin=1\ncarry=no\nborrow=yes\nnoRepeats=1\nwithinTable=1\n"));
    ChildSettings read(dir_->path());
    QCOMPARE(described(read.settings()), described(chosen));

    ExerciseSettings window = ChildSettings::layoutDefaults();  // options off, 10 道
    read.saveKeepingOptions(window);
    QCOMPARE(described(ChildSettings(dir_->path()).settings()),
             described(withPaperOptions(window, chosen)));
    read.save(window);
    QCOMPARE(described(ChildSettings(dir_->path()).settings()), described(window));
  }

  void leftAlone_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");  // %1: the file
    const QString notOurs = QStringLiteral("%1 不是算灵宝的出题设置");
    QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << notOurs;
    QTest::newRow("empty") << QByteArray() << notOurs;
    QTest::newRow("another program's ini") << QByteArray("[General]\nsize=20\n") << notOurs;
    QTest::newRow("not UTF-8") << QByteArray("[算灵宝出题设置]\naddLimit=\xff\n") << notOurs;
    QTest::newRow("too large") << QByteArray("[算灵宝出题设置]\n") + QByteArray(70000, ';')
                               << notOurs;
    QTest::newRow("count off the list") << QByteArray("[算灵宝出题设置]\nquestionCount=12\n")
                                        << QStringLiteral("%1 的第 2 行看不懂");
    QTest::newRow("flag not 0 or 1")
        << QByteArray("[算灵宝出题设置]\naddEnabled=yes\n") << QStringLiteral("%1 的第 2 行看不懂");
    QTest::newRow("a form's share not a number")
        << QByteArray("[算灵宝出题设置]\nforms.blank=x\n") << QStringLiteral("%1 的第 2 行看不懂");
    QTest::newRow("a form's share below 0") << QByteArray("[算灵宝出题设置]\nforms.compare=-1\n")
                                            << QStringLiteral("%1 的第 2 行看不懂");
    QTest::newRow("withinTable not 0 or 1")
        << QByteArray("[算灵宝出题设置]\nwithinTable=2\n") << QStringLiteral("%1 的第 2 行看不懂");
    QTest::newRow("steps out of range")
        << QByteArray("[算灵宝出题设置]\n\nstepCount=4\n") << QStringLiteral("%1 的第 3 行看不懂");
    QTest::newRow("a key twice") << QByteArray("[算灵宝出题设置]\nmulLimit=5\nmulLimit=6\n")
                                 << QStringLiteral("%1 的第 3 行看不懂");
    QTest::newRow("a control character in a value") << QByteArray(
                                                           "[算灵宝出题设置]\naddLimit=2\x01"
                                                           "0\n")
                                                    << QStringLiteral("%1 的第 2 行看不懂");
    QTest::newRow("a line without a key")
        << QByteArray("[算灵宝出题设置]\njust words\n") << QStringLiteral("%1 的第 2 行看不懂");
    QTest::newRow("carry neither any, yes nor no")
        << QByteArray("[算灵宝出题设置]\ncarry=要\n") << QStringLiteral("%1 的第 2 行看不懂");
    QTest::newRow("newer") << QByteArray("[算灵宝出题设置]\nversion=2\nquestionCount=20\n")
                           << QStringLiteral("%1 是新版本的算灵宝写的");
  }

  void leftAlone() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    writeFile(file(), bytes);
    ChildSettings settings(dir_->path());
    QCOMPARE(settings.state(), ChildSettings::State::kLeftAlone);
    QCOMPARE(settings.problem(),
             reason.arg(file()) + QStringLiteral("，算灵宝不会改动它，这次的设置也不会保存。"));
    QCOMPARE(described(settings.settings()), described(ChildSettings::layoutDefaults()));
    // In this state save() returns quietly; it throws only where the file changed after being
    // read, as in replacedMeanwhile().
    settings.save(twentyWithinTwenty());
    QCOMPARE(fileBytes(file()), bytes);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{ChildSettings::kFileName});
  }

  void folderLeftAlone() {
    QVERIFY(QDir().mkdir(file()));
    // The file inside shows that the folder's contents survive, not just the folder.
    writeFile(file() + QStringLiteral("/inside"), "x");
    ChildSettings settings(dir_->path());
    QCOMPARE(settings.state(), ChildSettings::State::kLeftAlone);
    QCOMPARE(settings.problem(),
             file() + QStringLiteral(" 是一个文件夹，算灵宝不会改动它，这次的设置也不会保存。"));
    settings.save(twentyWithinTwenty());
    QVERIFY(QFileInfo(file()).isDir());
    QCOMPARE(fileBytes(file() + QStringLiteral("/inside")), QByteArray("x"));
  }

  void unreadableLeftAlone() {
    writeFile(file(), kTwentyFile);
    QVERIFY(chmod(QFile::encodeName(file()).constData(), 0) == 0);
    QVERIFY(chmod(QFile::encodeName(dir_->path()).constData(), 0777) == 0);
    const QString said = asNobody([this]() -> std::string {
      ChildSettings settings(dir_->path());
      settings.save(ChildSettings::layoutDefaults());
      return settings.problem().toStdString();
    });
    QVERIFY(chmod(QFile::encodeName(file()).constData(), 0600) == 0);
    QCOMPARE(said, file() + QStringLiteral(" 读不出来（没有权限），算灵宝不会改动它，"
                                           "这次的设置也不会保存。"));
    QCOMPARE(fileBytes(file()), kTwentyFile);
  }

  // A parent who makes the file read-only fixes the settings: read, never written.
  void readOnlyKept() {
    writeFile(file(), kTwentyFile);
    QVERIFY(chmod(QFile::encodeName(file()).constData(), 0444) == 0);
    QVERIFY(chmod(QFile::encodeName(dir_->path()).constData(), 0777) == 0);
    const QString read = asNobody([this]() -> std::string {
      ChildSettings settings(dir_->path());
      settings.save(ChildSettings::layoutDefaults());
      // Taken after save() was handed the defaults: settings() still gives the file's values.
      return described(settings.settings()).toStdString();
    });
    QCOMPARE(read, described(twentyWithinTwenty()));
    QCOMPARE(fileBytes(file()), kTwentyFile);
  }

  // Judged by the mode bits and the owner, not by whether a write would succeed (as root any
  // would): a file no one may write is never written, one rewritten keeps its owner, group and
  // mode, and another user's is refused.
  void writeBars_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("othersFile");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("refusal");  // what save() throws, %1: the file
    QTest::newRow("read-only for all") << 0444 << false << false << "";
    QTest::newRow("read-only for its owner") << 0400 << false << false << "";
    QTest::newRow("0640 stays 0640") << 0640 << false << true << "";
    QTest::newRow("0600 stays 0600") << 0600 << false << true << "";
    QTest::newRow("0664 stays 0664") << 0664 << false << true << "";
    QTest::newRow("another user's")
        << 0644 << true << false << "出题设置没能保存到 %1：这是另一个用户的文件";
    QTest::newRow("another user's, writable by all")
        << 0666 << true << false << "出题设置没能保存到 %1：这是另一个用户的文件";
    QTest::newRow("another user's, read-only") << 0444 << true << false << "";
  }

  void writeBars() {
    QFETCH(int, mode);
    QFETCH(bool, othersFile);
    QFETCH(bool, written);
    QFETCH(QString, refusal);
    if (othersFile && geteuid() != 0) QSKIP("giving a file to another user needs root");
    writeFile(file(), kTwentyFile);
    const QByteArray path = QFile::encodeName(file());
    // A group of its own, which a rewrite keeps (root can give any).
    if (geteuid() == 0) QVERIFY(chown(path.constData(), othersFile ? 65534 : 0, 65534) == 0);
    QVERIFY(chmod(path.constData(), static_cast<mode_t>(mode)) == 0);
    struct stat before {};
    QVERIFY(stat(path.constData(), &before) == 0);

    ChildSettings settings(dir_->path());
    QCOMPARE(settings.state(), ChildSettings::State::kRead);
    QString thrown;
    try {
      settings.saveKeepingOptions(ChildSettings::layoutDefaults());
    } catch (const std::runtime_error& error) {
      thrown = QString::fromUtf8(error.what());
    }
    QCOMPARE(thrown, refusal.isEmpty() ? refusal : refusal.arg(file()));
    struct stat after {};
    QVERIFY(stat(path.constData(), &after) == 0);
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(fileBytes(file()) != kTwentyFile, written);
    QCOMPARE(after.st_ino != before.st_ino, written);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{ChildSettings::kFileName});
  }

  // Root (sudo -E) drawing the first paper in a user's child's folder: the new file is the
  // user's, who can go on saving it.
  void fileMadeByRootIsTheFoldersOwners() {
    if (geteuid() != 0) QSKIP("needs root");
    QVERIFY(chown(QFile::encodeName(dir_->path()).constData(), 65534, 65534) == 0);
    ChildSettings(dir_->path()).save(twentyWithinTwenty());
    struct stat st {};
    QVERIFY(stat(QFile::encodeName(file()).constData(), &st) == 0);
    QCOMPARE(st.st_uid, uid_t{65534});
    QCOMPARE(st.st_gid, gid_t{65534});
    const QString read = asNobody([this]() -> std::string {
      ChildSettings settings(dir_->path());
      try {
        settings.save(ChildSettings::layoutDefaults());
      } catch (const std::runtime_error& error) {
        return error.what();
      }
      return described(ChildSettings(dir_->path()).settings()).toStdString();
    });
    QCOMPARE(read, described(ChildSettings::layoutDefaults()));
  }

  // Through a link the file it leads to is rewritten; the link stays a link.
  void linkFollowed() {
    const QString target = dir_->filePath(QStringLiteral("kept.ini"));
    writeFile(target, kTwentyFile);
    QVERIFY(QFile::link(target, file()));
    ChildSettings(dir_->path()).save(ChildSettings::layoutDefaults());
    QVERIFY(QFileInfo(file()).isSymLink());
    QCOMPARE(described(ChildSettings(dir_->path()).settings()),
             described(ChildSettings::layoutDefaults()));
  }

  // A ticked operation's limit that a paper cannot convert: the layout's text instead, said at
  // once; an unticked operation's field is never converted, so it is kept as it is.
  void badLimits_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("limits");   // + - × ÷ as read
    QTest::addColumn<QString>("problem");  // FILE: the file
    const auto bad = [](int line, const char* operation, const char* text) {
      return QStringLiteral("FILE 的第 %1 行看不懂：%2的范围“%3”不是一个整数，这一项先用 100。")
          .arg(line)
          .arg(QString::fromUtf8(operation), QString::fromUtf8(text));
    };
    QTest::newRow("letters") << QByteArray("addLimit=abc\n") << "100 100 100 100"
                             << bad(2, "加法", "abc");
    QTest::newRow("empty") << QByteArray("subEnabled=1\nsubLimit=\n") << "100 100 100 100"
                           << bad(3, "减法", "");
    QTest::newRow("thirty digits")
        << QByteArray("mulEnabled=1\nmulLimit=123456789012345678901234567890\n")
        << "100 100 100 100" << bad(3, "乘法", "123456789012345678901234567890");
    QTest::newRow("just above 32 bits") << QByteArray("divEnabled=1\ndivLimit=2147483648\n")
                                        << "100 100 100 100" << bad(3, "除法", "2147483648");
    QTest::newRow("two of them") << QByteArray("addLimit=x\nsubLimit=9x\nmulLimit=7\n")
                                 << "100 100 7 100"
                                 << bad(2, "加法", "x") + '\n' + bad(3, "减法", "9x");
    QTest::newRow("unticked operation's")
        << QByteArray("mulEnabled=0\nmulLimit=abc\n") << "100 100 abc 100"
        << "";
    QTest::newRow("largest, and with a plus")
        << QByteArray("addLimit=2147483647\nsubLimit=+5\n") << "2147483647 +5 100 100"
        << "";
  }

  void badLimits() {
    QFETCH(QByteArray, lines);
    QFETCH(QString, limits);
    QFETCH(QString, problem);
    writeFile(file(), "[算灵宝出题设置]\n" + lines + "questionCount=20\n");
    ChildSettings settings(dir_->path());
    QCOMPARE(settings.state(), ChildSettings::State::kRead);
    QCOMPARE(settings.problem(), QString(problem).replace(QStringLiteral("FILE"), file()));
    const ExerciseSettings& s = settings.settings();
    QCOMPARE(
        QString::fromStdString(s.addLimit + ' ' + s.subLimit + ' ' + s.mulLimit + ' ' + s.divLimit),
        limits);
    QCOMPARE(s.questionCount, 20);  // the rest as the file says
  }

  // Replaced by something else while the window was open: not saved over, and said so.
  void replacedMeanwhile() {
    writeFile(file(), kTwentyFile);
    ChildSettings settings(dir_->path());
    QCOMPARE(settings.state(), ChildSettings::State::kRead);
    writeFile(file(), "garbage");
    // save() looks at the file again before writing, so it finds the garbage although the
    // constructor had read good settings. It moves the state to kLeftAlone before throwing.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, settings.save(ChildSettings::layoutDefaults()));
    QCOMPARE(settings.state(), ChildSettings::State::kLeftAlone);
    QCOMPARE(fileBytes(file()), QByteArray("garbage"));
  }
};

QTEST_GUILESS_MAIN(TestChildSettings)
#include "tst_child_settings.moc"
