// The answer view behind the password, the stored password hash and suanlingbao-passwd.
#include <QDir>
#include <QPasswordDigestor>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "file_bytes.h"
#include "settings_folder.h"
#include "test_folder.h"
#include "worksheet_fixture.h"

namespace {

// These are captions of one button, answersButton, and the tests read the state of the view from
// them: closed, asking for the password, open.
const QString kShowAnswers = QStringLiteral("看答案");
const QString kEnterPassword = QStringLiteral("请输入密码");
const QString kHideAnswers = QStringLiteral("隐藏答案");

#ifdef PASSWD_TOOL
// A default result, exit code -1 and no output, stands for a tool that did not start or did not
// finish. The tests expect 0 or 1, so such a run fails their comparison of the exit code.
struct ToolRun {
  int exitCode = -1;
  QByteArray output;  // standard output, then standard error
};

// suanlingbao-passwd with its answers on standard input, as another program beside this one.
ToolRun runTool(const QStringList& arguments, const QByteArray& input) {
  QProcess tool;
  tool.start(QStringLiteral(PASSWD_TOOL), arguments);
  if (!tool.waitForStarted()) return {};
  tool.write(input);
  // Closing the channel gives the tool end of input once the bytes are through. Without it, a tool
  // that reads one more answer than the input holds would wait until the time limit of
  // waitForFinished.
  tool.closeWriteChannel();
  if (!tool.waitForFinished()) return {};
  return {tool.exitCode(), tool.readAllStandardOutput() + tool.readAllStandardError()};
}
#endif

}  // namespace

// Drives the answer view through the button slots and the password field, and checks
// AnswerPassword against the settings it stores. The settings stay in config_ for the whole run,
// while the working folder is new for each test. Since a stored password therefore outlives its
// test, cleanup has to put the default back, and the tests that store nothing can rely on "plumo"
// being valid.
class AnswerViewTest : public QObject {
  Q_OBJECT

  QTemporaryDir config_;
  std::unique_ptr<TestFolder> work_;  // the working folder, where the log goes

 private slots:
  // Runs once, before the first test stores anything. The folder is a member so that it lasts as
  // long as the tests that write to it.
  void initTestCase() { keepSettingsIn(config_); }
  void init() { work_ = std::make_unique<TestFolder>(TestFolder::Enter::kYes); }
  void cleanup() {
    // Qt Test calls cleanup after a failed test and between data rows too, so a password stored by
    // one row does not reach the next.
    AnswerPassword::reset();
    work_.reset();
  }

  // Steps, joined by "|": "paper" (10 questions), "blank" (a paper without questions),
  // "press" (看答案), "type:<text>" (keys into the field), "back" (Backspace).
  void stateTable_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("fieldShown");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<bool>("answersShown");
    QTest::newRow("a paper closes the view") << "paper" << kShowAnswers << false << "" << false;
    QTest::newRow("press asks") << "paper|press" << kEnterPassword << true << "" << false;
    QTest::newRow("press while asking changes nothing")
        << "paper|press|press" << kEnterPassword << true << "" << false;
    // The comparison runs while typing, with no Enter key: the fifth key completes "plumo", and
    // the field is then hidden and emptied.
    QTest::newRow("password opens at its last key")
        << "paper|press|type:plumo" << kHideAnswers << false << "" << true;
    QTest::newRow("press while open closes")
        << "paper|press|type:plumo|press" << kShowAnswers << false << "" << false;
    QTest::newRow("closed again asks again")
        << "paper|press|type:plumo|press|press" << kEnterPassword << true << "" << false;
    // No stage of the typing, from "p" to "pluumo", equals "plumo", so the text stays in the field
    // and the view goes on asking.
    QTest::newRow("extra character")
        << "paper|press|type:pluumo" << kEnterPassword << true << "pluumo" << false;
    QTest::newRow("other letter case")
        << "paper|press|type:Plumo" << kEnterPassword << true << "Plumo" << false;
    QTest::newRow("leading space")
        << "paper|press|type: plumo" << kEnterPassword << true << " plumo" << false;
    QTest::newRow("deleting back to the password opens")
        << "paper|press|type:plumox|back" << kHideAnswers << false << "" << true;
    // Here caption and field part ways: the new paper puts the caption back, but the half-typed
    // "plu" stays visible. That is why the table has separate columns for them.
    QTest::newRow("new paper while asking keeps the field")
        << "paper|press|type:plu|paper" << kShowAnswers << true << "plu" << false;
    // "plu" from before the paper and "mo" after it make "plumo", which opens the view without
    // another press of the button.
    QTest::newRow("typing on after a new paper opens")
        << "paper|press|type:plu|paper|type:mo" << kHideAnswers << false << "" << true;
    QTest::newRow("press after a new paper asks with the field kept")
        << "paper|press|type:plu|paper|press" << kEnterPassword << true << "plu" << false;
    QTest::newRow("new paper while open closes")
        << "paper|press|type:plumo|paper" << kShowAnswers << false << "" << false;
    // Even the right password opens nothing here, and it stays in the field as typed.
    QTest::newRow("paper without questions never opens")
        << "blank|press|type:plumo" << kEnterPassword << true << "plumo" << false;
  }
  void stateTable() {
    QFETCH(QString, steps);
    QFETCH(QString, caption);
    QFETCH(bool, fieldShown);
    QFETCH(QString, fieldText);
    QFETCH(bool, answersShown);
    // No row of the table draws more than two papers of ten, so 50 questions are enough. They are
    // all alike, so no check depends on which one was drawn.
    WorksheetFixture f(scriptedQuestions(std::vector<Question>(50, question("6÷2＝", "3"))));
    f.window.show();
    for (const QString& step : steps.split('|')) {
      if (step == "paper") f.session->Button1Click();
      if (step == "blank") {
        f.chooseNoCount();
        f.session->Button1Click();
      }
      if (step == "press") f.session->Button4Click();
      // Cuts off just the five characters of "type:", so "type: plumo" still types its leading
      // space.
      if (step.startsWith("type:")) typeInto(f.c.passwordField, step.mid(5));
      if (step == "back") QTest::keyClick(f.c.passwordField, Qt::Key_Backspace);
    }
    QCOMPARE(f.c.answersButton->text(), caption);
    QCOMPARE(!f.c.passwordField->isHidden(), fieldShown);
    QCOMPARE(f.c.passwordField->text(), fieldText);
    for (int i = 1; i <= Worksheet::kRows; ++i) {
      const bool shown = !f.row(i).result->isHidden();
      // The loop covers rows without a question too: with the view open on ten questions, rows 1
      // to 10 show their result and rows 11 to 40 must not.
      QCOMPARE(shown, answersShown && i <= f.session->questionCount());
    }
  }

  void answersLeaveTheMarks() {
    WorksheetFixture f(scriptedQuestions(std::vector<Question>(10, question("6÷2＝", "3"))));
    f.session->Button1Click();
    // One right answer, in row 2, gives the marks × and √ for the first two rows and 1 of 10, a
    // score of 10. Opening the answers afterwards must leave all of this standing.
    f.row(2).entry->setText("3");
    f.session->Button2Click();
    f.session->Button4Click();
    // setText puts in the whole password at once, so the view must react to the text of the field
    // and not to single keys.
    f.c.passwordField->setText(QStringLiteral("plumo"));
    QCOMPARE(f.c.answersButton->text(), kHideAnswers);
    QCOMPARE(f.row(1).mark->text() + f.row(2).mark->text(), QStringLiteral("×√"));
    QCOMPARE(f.row(2).entry->text(), QStringLiteral("3"));
    QCOMPARE(f.c.scoreLabel->text(), QStringLiteral("10"));
  }

  void storedSettingHoldsNoPassword() {
    const QString secret = QStringLiteral("新的mima7");
    AnswerPassword::store(secret);
    const QByteArray first = fileBytes(settingsFile());
    QVERIFY(!first.isEmpty());
    // The search uses the UTF-8 bytes because the password holds Chinese characters as well as
    // Latin ones.
    QVERIFY(!first.contains(secret.toUtf8()));
    QVERIFY(!first.contains("plumo"));
    // Each check builds a new AnswerPassword, so it judges by what is stored at that moment.
    QVERIFY(AnswerPassword().matches(secret));
    QVERIFY(!AnswerPassword().matches(QStringLiteral("plumo")));
    // One character short of the stored password: a matching beginning is not enough.
    QVERIFY(!AnswerPassword().matches(QStringLiteral("新的mima")));

    // The same password again gets a new salt, so the stored hash changes too.
    AnswerPassword::store(secret);
    QVERIFY(fileBytes(settingsFile()) != first);

    AnswerPassword::reset();
    QVERIFY(AnswerPassword().matches(QStringLiteral("plumo")));
    QVERIFY(!AnswerPassword().matches(secret));
    QVERIFY(!fileBytes(settingsFile()).contains("plumo"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AnswerPassword::store(QString()));
  }

  // Each row spoils one of the keys after a valid store and leaves the others intact. One bad
  // value must be enough to set the whole stored password aside.
  void damagedSettingFallsBackToDefault_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("hash cut short") << "answerPassword/hash"
                                    << "c959";
    QTest::newRow("salt missing") << "answerPassword/salt"
                                  << "";
    QTest::newRow("cheap iteration count") << "answerPassword/iterations"
                                           << "1";
    // Far above 6000, the highest count storedIterationCountIsUsed expects to be accepted.
    QTest::newRow("costly iteration count") << "answerPassword/iterations"
                                            << "1000000";
    QTest::newRow("iteration count not a number") << "answerPassword/iterations"
                                                  << "many";
  }
  void damagedSettingFallsBackToDefault() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    AnswerPassword::store(QStringLiteral("other"));
    {
      // The inner block matters: the QSettings destructor writes the change out before the
      // password is read again. Both names must be those AnswerPassword uses, or the damage would
      // land elsewhere.
      QSettings s(QSettings::UserScope, "suanlingbao", "suanlingbao");
      s.setValue(key, value);
    }
    // This is the check that proves the fallback. With a wrong count simply used, "other" would
    // fail as well, but "plumo" would not match either.
    QVERIFY(AnswerPassword().matches(QStringLiteral("plumo")));
    QVERIFY(!AnswerPassword().matches(QStringLiteral("other")));
  }

  // A password stored with another round count than today's 3000 (an older or later store) is
  // checked with the count stored beside it.
  void storedIterationCountIsUsed_data() {
    QTest::addColumn<int>("iterations");
    QTest::newRow("2000 rounds") << 2000;
    QTest::newRow("the most accepted, 6000") << 6000;
  }
  void storedIterationCountIsUsed() {
    QFETCH(int, iterations);
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // The test derives the hash itself instead of calling store, which pins the format: PBKDF2
    // with SHA-256 over the UTF-8 password, 32 bytes, salt and hash kept as hex text. Changing any
    // of these would make passwords already stored stop matching.
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, QStringLiteral("zweitausend").toUtf8(), salt, iterations, 32);
    {
      QSettings s(QSettings::UserScope, "suanlingbao", "suanlingbao");
      s.setValue("answerPassword/salt", QString::fromLatin1(salt.toHex()));
      s.setValue("answerPassword/hash", QString::fromLatin1(hash.toHex()));
      s.setValue("answerPassword/iterations", iterations);
    }
    QVERIFY(AnswerPassword().matches(QStringLiteral("zweitausend")));
    QVERIFY(!AnswerPassword().matches(QStringLiteral("plumo")));
  }

#ifdef PASSWD_TOOL
  // A password changed while 算灵宝 runs counts from the next press of 看答案.
  void changedWhileRunning() {
    std::vector<Question> paper(10, question("2＋3＝", "5"));
    WorksheetFixture f(scriptedQuestions(paper), [] { return std::make_unique<ExerciseLog>(); });
    f.session->Button1Click();
    // The three lines are the current password, the new one and the new one again. The window and
    // its paper exist already at this point.
    const ToolRun changed = runTool({}, "plumo\ngeheim\ngeheim\n");
    QCOMPARE(changed.exitCode, 0);

    f.session->Button4Click();
    typeInto(f.c.passwordField, QStringLiteral("plumo"));
    QCOMPARE(f.c.answersButton->text(), kEnterPassword);
    // The refused text stays in the field, so without clearing it the next keys would make
    // "plumogeheim".
    f.c.passwordField->clear();
    typeInto(f.c.passwordField, QStringLiteral("geheim"));
    QCOMPARE(f.c.answersButton->text(), kHideAnswers);
    QVERIFY(!f.row(1).result->isHidden());
  }

  void passwdTool_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("works");  // the password that shows the answers afterwards
    QTest::newRow("twice the same sets it")
        << QStringList{} << QByteArray("earlier\ngeheim\ngeheim\n") << 0 << "geheim";
    QTest::newRow("wrong current password keeps the old one")
        << QStringList{} << QByteArray("plumo\ngeheim\ngeheim\n") << 1 << "earlier";
    QTest::newRow("mismatch keeps the old one")
        << QStringList{} << QByteArray("earlier\ngeheim\ngeheim2\n") << 1 << "earlier";
    // The two new entries agree with each other, yet an empty password is refused with exit code
    // 1.
    QTest::newRow("empty keeps the old one")
        << QStringList{} << QByteArray("earlier\n\n\n") << 1 << "earlier";
    QTest::newRow("no input keeps the old one") << QStringList{} << QByteArray() << 1 << "earlier";
    // A reset succeeds with no input at all, so it does not ask for the current password.
    QTest::newRow("reset returns to the shipped one")
        << QStringList{"--reset"} << QByteArray() << 0 << "plumo";
    QTest::newRow("unknown option changes nothing")
        << QStringList{"--show"} << QByteArray() << 1 << "earlier";
  }
  void passwdTool() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, works);
    // Starting from "earlier" and not from the default lets "plumo" serve as a wrong current
    // password, and makes a reset visible.
    AnswerPassword::store(QStringLiteral("earlier"));

    const ToolRun run = runTool(arguments, input);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(!run.output.isEmpty());
    // The tool must report something in every case, but may not repeat a password in it.
    QVERIFY(!run.output.contains("geheim") && !run.output.contains("earlier"));

    QVERIFY(AnswerPassword().matches(works));
    // Of the three candidates just the expected one may match: where "earlier" is kept, both
    // "geheim" and "plumo" must fail.
    for (const char* other : {"geheim", "earlier", "plumo"})
      if (works != QLatin1String(other))
        QVERIFY(!AnswerPassword().matches(QString::fromLatin1(other)));
    QVERIFY(!fileBytes(settingsFile()).contains("geheim"));
  }
#endif
};

QTEST_MAIN(AnswerViewTest)
#include "tst_answer_view.moc"
