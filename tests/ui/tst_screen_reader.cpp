// What a screen reader hears from the real window, asked through QAccessible as a reader asks:
// each answer field named after its question, the marks 对 and 错, the score, the face, the clock.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "form_fixture.h"
#include "program_start.h"
#include "settings_folder.h"

namespace {

QString spoken(QObject* control) {
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
  return reader != nullptr ? reader->text(QAccessible::Name) : QStringLiteral("(no reader)");
}

std::vector<Question> spokenPaper() {
  return {question("2＋3＝", "5"),   question("9－4＝", "5"), question("7＋8＝", "15"),
          question("10÷2＝", "5"),   question("4＋1＝", "5"), question("7－11＝", "-4"),
          question("6×7＝", "42"),   question("0÷5＝", "0"),  question("37＋52＝", "89"),
          question("80－15＝", "65")};
}

}  // namespace

class TestScreenReader : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    keepTestSettings();
    prepareApplication();
  }

  void answerFieldsNameTheirQuestion() {
    FormFixture f(spokenPaper());
    f.press(QStringLiteral("Button1"));
    QCOMPARE(spoken(f.control(QStringLiteral("s1"))), QStringLiteral("第1题 2＋3＝"));
    QCOMPARE(spoken(f.control(QStringLiteral("s3"))), QStringLiteral("第3题 7＋8＝"));
    QCOMPARE(spoken(f.control(QStringLiteral("s10"))), QStringLiteral("第10题 80－15＝"));
    QCOMPARE(spoken(f.control(QStringLiteral("s11"))), QStringLiteral("第11题"));
  }

  // The marks, the score and the face after a hand-in with this many answers right.
  void resultsSayWhatTheyShow_data() {
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("face");
    QTest::newRow("all right") << 10 << "成绩100分"
                               << "三个笑脸";
    QTest::newRow("nine right") << 9 << "成绩90分"
                                << "两个笑脸";
    QTest::newRow("six right") << 6 << "成绩60分"
                               << "一个笑脸";
    QTest::newRow("none right") << 0 << "成绩0分"
                                << "一个哭脸";
  }

  void resultsSayWhatTheyShow() {
    QFETCH(int, right);
    QFETCH(QString, score);
    QFETCH(QString, face);
    FormFixture f(spokenPaper());
    f.press(QStringLiteral("Button1"));
    auto* lfen = f.control<QLabel>(QStringLiteral("Lfen"));
    auto* label7 = f.control<QLabel>(QStringLiteral("Label7"));
    QCOMPARE(spoken(lfen), QString());
    QCOMPARE(spoken(label7), QString());
    const std::vector<Question> paper = spokenPaper();
    for (int i = 1; i <= right; ++i) {
      QTest::keyClicks(f.control(QStringLiteral("s%1").arg(i)),
                       QString::fromStdString(paper[i - 1].answerText));
    }
    f.press(QStringLiteral("Button2"));

    for (int i = 1; i <= 10; ++i) {
      QCOMPARE(spoken(f.control(QStringLiteral("ju%1").arg(i))),
               i <= right ? QStringLiteral("对") : QStringLiteral("错"));
    }
    QCOMPARE(spoken(lfen), score);
    QCOMPARE(spoken(label7), face);
  }

  void clockSaysMinutesAndSeconds() {
    FormFixture f(spokenPaper());
    auto* minutes = f.control<QLabel>(QStringLiteral("Label129"));
    auto* seconds = f.control<QLabel>(QStringLiteral("Label127"));
    QCOMPARE(spoken(minutes), QStringLiteral("用时0分"));
    QCOMPARE(spoken(seconds), QStringLiteral("0秒"));
    auto* clock = qobject_cast<QTimer*>(findObject(&f.form(), QStringLiteral("Timer1")));
    clock->setInterval(20);
    f.press(QStringLiteral("Button1"));
    QTRY_VERIFY(seconds->text().toInt() >= 3);
    f.press(QStringLiteral("Button2"));  // the clock stops
    QCOMPARE(spoken(seconds), seconds->text() + QStringLiteral("秒"));
    QCOMPARE(spoken(minutes), QStringLiteral("用时") + minutes->text() + QStringLiteral("分"));
  }
};

QTEST_MAIN(TestScreenReader)
#include "tst_screen_reader.moc"
