// The child at the keyboard of the real window: the cursor waits in the first answer after
// "出题", Enter and the arrows walk the paper's answers and stop at "交卷", the answer fields
// take what an answer can hold, and a handed-in paper's answers stay as they were marked.
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "file_bytes.h"
#include "form_fixture.h"
#include "program_start.h"
#include "settings_folder.h"

namespace {

// The script for count questions, all alike: the default answer "5" fits 2＋3. A test may pass
// another answer that does not fit the question, since the mark goes by the answer given here and
// not by the sum.
std::vector<Question> questions(int count, const char* answer = "5") {
  std::vector<Question> script;
  for (int i = 1; i <= count; ++i) script.push_back(question("2＋3＝", answer));
  return script;
}

// Empty when no widget of the program has the focus, so a lost focus shows up as a failed
// comparison rather than a crash.
QString focusName() {
  QWidget* w = QApplication::focusWidget();
  return w != nullptr ? w->objectName() : QString();
}

// The object name of a row's answer field; rows count from 1, so entry(5) is "s5".
QString entry(int row) { return QStringLiteral("s%1").arg(row); }

}  // namespace

// Each test builds its own form from a fixed script of questions and reaches the controls by
// object name: Button1 draws a paper, Button2 hands it in, ju1 shows the mark of the first row.
// Tests that compare the focus call activate() first, as focus needs an active window; the others
// send their events straight to a field and do without.
class TestChildKeyboard : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Comes first, so that a setting read while the application is prepared is already looked for
    // in the throw-away folder.
    keepTestSettings();
    prepareApplication();
  }

  void firstAnswerHasTheCursor() {
    FormFixture f(questions(10));
    QVERIFY(f.activate());
    f.press(QStringLiteral("Button1"));
    QCOMPARE(focusName(), entry(1));
    // Typed into whatever has the focus, not into the field by name, so the next check proves that
    // a child can start typing without a click.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    QCOMPARE(f.control<QLineEdit>(entry(1))->text(), QStringLiteral("5"));
  }

  // A from of 0 starts on Button1 instead of in an answer. Enter and Tab part ways in the last
  // row: Enter goes to Button2, Tab to Button1.
  void keysWalkTheAnswers_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("to");
    // QTest checks the type of each value against its column, so the modifiers are spelled as the
    // flags type and the keys cast to int; a bare Qt::NoModifier is a different type.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    QTest::newRow("Enter to the next") << 10 << 4 << int(Qt::Key_Return) << none << entry(5);
    QTest::newRow("keypad Enter to the next")
        << 10 << 4 << int(Qt::Key_Enter) << keypad << entry(5);
    QTest::newRow("down to the next") << 10 << 1 << int(Qt::Key_Down) << none << entry(2);
    QTest::newRow("up to the one before") << 10 << 5 << int(Qt::Key_Up) << none << entry(4);
    QTest::newRow("up in the first stays") << 10 << 1 << int(Qt::Key_Up) << none << entry(1);
    QTest::newRow("down in the last stays") << 10 << 10 << int(Qt::Key_Down) << none << entry(10);
    QTest::newRow("Enter in the last to 交卷")
        << 10 << 10 << int(Qt::Key_Return) << none << QStringLiteral("Button2");
    QTest::newRow("Tab from the last past the empty rows")
        << 10 << 10 << int(Qt::Key_Tab) << none << QStringLiteral("Button1");
    QTest::newRow("down from row 20 to row 21")
        << 25 << 20 << int(Qt::Key_Down) << none << entry(21);
    QTest::newRow("up from row 21 to row 20") << 25 << 21 << int(Qt::Key_Up) << none << entry(20);
    QTest::newRow("Enter in the 25th to 交卷")
        << 25 << 25 << int(Qt::Key_Return) << none << QStringLiteral("Button2");
    QTest::newRow("Tab from the 25th past the empty rows")
        << 25 << 25 << int(Qt::Key_Tab) << none << QStringLiteral("Button1");
    // Qt reports Shift+Tab as Key_Backtab. Going back from Button1 must land in row 10, skipping
    // the rows the paper does not use.
    QTest::newRow("Shift+Tab back into the last")
        << 10 << 0 << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << entry(10);
  }

  void keysWalkTheAnswers() {
    QFETCH(int, count);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, to);
    FormFixture f(questions(count));
    QVERIFY(f.activate());
    // The list starts at 10 questions and goes up in fives: 10 gives index 0, 25 gives index 3. It
    // is set before the draw, which would otherwise make a paper without row 25.
    f.control<QComboBox>(QStringLiteral("ComboBox2"))->setCurrentIndex(count / 5 - 2);
    f.press(QStringLiteral("Button1"));
    QWidget* start = from > 0 ? f.control(entry(from)) : f.control(QStringLiteral("Button1"));
    start->setFocus();
    // Drawing has already put the cursor in the first answer, so the key is held back until the
    // focus has really moved to the starting control.
    QTRY_COMPARE(QApplication::focusWidget(), start);

    QTest::keyClick(start, Qt::Key(key), modifiers);
    QCOMPARE(focusName(), to);
    // Only moved to: nothing is handed in.
    QVERIFY(f.control(QStringLiteral("Button2"))->isEnabled());
    QVERIFY(f.control(QStringLiteral("ju1"))->isHidden());
    // The log is GBK, so the score caption is converted before its bytes are searched for.
    QVERIFY(!fileBytes(f.logPath()).contains(gbk(QStringLiteral("成绩:"))));
  }

  // A row beyond the paper takes no focus by click either.
  void emptyRowsAreOutOfReach() {
    FormFixture f(questions(10));
    QVERIFY(f.activate());
    f.press(QStringLiteral("Button1"));
    QTest::mouseClick(f.control(entry(11)), Qt::LeftButton);
    QCOMPARE(focusName(), entry(1));
    QTest::mouseClick(f.control(entry(21)), Qt::LeftButton);
    QCOMPARE(focusName(), entry(1));
  }

  // Characters arrive one at a time and a refused one is dropped alone, leaving the rest: "4-2"
  // loses its minus and becomes 42, "2.5.1" loses its second point and becomes 2.51. Full-width
  // forms are turned into their ordinary counterparts instead of being dropped.
  void answerFieldTakes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::newRow("digits") << "42"
                            << "42";
    QTest::newRow("a leading minus") << "-4"
                                     << "-4";
    QTest::newRow("a decimal point") << "2.5"
                                     << "2.5";
    QTest::newRow("a second minus") << "-4-"
                                    << "-4";
    QTest::newRow("a minus after a digit") << "4-2"
                                           << "42";
    QTest::newRow("a second point") << "2.5.1"
                                    << "2.51";
    QTest::newRow("spaces") << " 4 2 "
                            << "42";
    QTest::newRow("letters") << "a4b"
                             << "4";
    QTest::newRow("plus") << "+5"
                          << "5";
    QTest::newRow("full-width digits") << "５６"
                                       << "56";
    QTest::newRow("full-width minus") << "－７"
                                      << "-7";
    QTest::newRow("full-width point") << "２．５"
                                      << "2.5";
    QTest::newRow("ideographic full stop") << "２。５"
                                           << "2.5";
    QTest::newRow("ideographic space") << "4　2"
                                       << "42";
    // Only a capital E after a digit is taken. The rows below show the limits: "4e18" shrinks to
    // 418, and "1E-5" keeps its E but loses the sign.
    QTest::newRow("the power of a huge answer") << "4.6E18"
                                                << "4.6E18";
    QTest::newRow("a small e") << "4e18"
                               << "418";
    QTest::newRow("E before a digit") << "E5"
                                      << "5";
    QTest::newRow("a sign in the power") << "1E-5"
                                         << "1E5";
  }

  void answerFieldTakes() {
    QFETCH(QString, typed);
    QFETCH(QString, field);
    FormFixture f(questions(10));
    f.press(QStringLiteral("Button1"));
    auto* s1 = f.control<QLineEdit>(entry(1));
    // typeInto rather than QTest::keyClicks, because some rows hold full-width characters that
    // have no key.
    typeInto(s1, typed);
    QCOMPARE(s1->text(), field);
  }

  // An input method in full-width mode hands over whole words.
  void inputMethodWordsAreOrdinary() {
    FormFixture f(questions(10, "56"));
    f.press(QStringLiteral("Button1"));
    auto* s1 = f.control<QLineEdit>(entry(1));
    QInputMethodEvent commit;
    // The whole word comes in one event with no key presses, so handling keys alone would miss it.
    // The mark after handing in shows that the converted text also counts as the right answer.
    commit.setCommitString(QStringLiteral("５６"));
    QApplication::sendEvent(s1, &commit);
    QCOMPARE(s1->text(), QStringLiteral("56"));
    f.press(QStringLiteral("Button2"));
    QCOMPARE(f.control<QLabel>(QStringLiteral("ju1"))->text(), QStringLiteral("√"));
  }

  // Every shape of answer the generator writes fits and is marked right when typed.
  void everyAnswerCanBeTyped_data() {
    // The extremes of length and form, mostly negative so that the minus takes its place too. The
    // second is the closest double below 10^18, where neighbours lie 128 apart; the third has 13
    // digits before the point and three after.
    QTest::addColumn<double>("answer");
    QTest::newRow("three limits multiplied") << -std::pow(2147483647.0, 3);
    QTest::newRow("just below 10^18") << -999999999999999872.0;
    QTest::newRow("three decimals") << -9007199254740.991;
    QTest::newRow("a fraction below one") << -0.125;
    QTest::newRow("zero") << 0.0;
  }

  void everyAnswerCanBeTyped() {
    QFETCH(double, answer);
    // The same text serves as the script's answer and as what is typed, so a character the field
    // refuses breaks the first comparison.
    const std::string text = formatAnswer(answer);
    FormFixture f(questions(10, text.c_str()));
    f.press(QStringLiteral("Button1"));
    auto* s1 = f.control<QLineEdit>(entry(1));
    QTest::keyClicks(s1, QString::fromStdString(text));
    QCOMPARE(s1->text(), QString::fromStdString(text));
    f.press(QStringLiteral("Button2"));
    QCOMPARE(f.control<QLabel>(QStringLiteral("ju1"))->text(), QStringLiteral("√"));
  }

  void answersStayAsMarked() {
    // Twenty questions because the test draws two papers of ten; with ten, the second draw would
    // find the script used up.
    FormFixture f(questions(20));
    f.press(QStringLiteral("Button1"));
    auto* s1 = f.control<QLineEdit>(entry(1));
    QTest::keyClicks(s1, QStringLiteral("4"));
    f.press(QStringLiteral("Button2"));
    QCOMPARE(f.control<QLabel>(QStringLiteral("ju1"))->text(), QStringLiteral("×"));
    // Tries both ways to alter a marked paper: correcting the wrong 4 to 5, and filling row 2,
    // which was handed in empty.
    QTest::keyClick(s1, Qt::Key_Backspace);
    QTest::keyClicks(s1, QStringLiteral("5"));
    QTest::keyClicks(f.control(entry(2)), QStringLiteral("5"));
    QCOMPARE(s1->text(), QStringLiteral("4"));
    QCOMPARE(f.control<QLineEdit>(entry(2))->text(), QString());

    // The next paper takes answers again.
    f.press(QStringLiteral("Button1"));
    QTest::keyClicks(s1, QStringLiteral("5"));
    // Exactly "5" also shows that the new paper emptied the field; a leftover 4 would give "45".
    QCOMPARE(s1->text(), QStringLiteral("5"));
  }
};

QTEST_MAIN(TestChildKeyboard)
#include "tst_child_keyboard.moc"
