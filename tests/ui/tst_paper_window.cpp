// A paper worked through the real window: 出题, typing, 交卷, the clock, the hand-in watcher and
// the answer view, each reached through the control a user presses or the timer that ticks.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <memory>

#include "exercise_log.h"
#include "file_bytes.h"
#include "find_control.h"
#include "form1.h"
#include "form_fixture.h"
#include "local_time.h"
#include "program_start.h"
#include "worksheet_fixture.h"

namespace {

// The answers the child types to the ten questions, and what the marks then say.
const char* const kTyped[10] = {"5", "5.0", "5.", "05", "", "-4", "42", "0", "89", "65"};

QStringList paperLines() {
  QStringList lines{kMarch8};
  for (const auto& q : kTenQuestions) lines << QString::fromUtf8(q[0]);
  return lines << "";
}

int handInBlocks(const QByteArray& log) { return int(log.count(gbk(QStringLiteral("成绩:")))); }

}  // namespace

class TestPaperWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<FormFixture> form_;

  QString logPath() const { return form_->logPath(); }

  TForm1& makeForm(std::vector<Question> script) {
    form_ = std::make_unique<FormFixture>(
        FormOptions{.questions = scriptedQuestions(std::move(script)), .logClock = march8});
    return form_->form();
  }

  template <typename T = QWidget>
  T* control(const QString& name) const {
    return form_->control<T>(name);
  }
  QTimer* timer(const QString& name) const { return form_->timer(name); }
  void press(const QString& button) const { form_->press(button); }
  QString rowTexts(const QString& prefix, int rows) const {
    QString texts;
    for (int i = 1; i <= rows; ++i) texts += control<QLabel>(prefix + QString::number(i))->text();
    return texts;
  }

  // Clicks into the first entry and types every answer, moving on with Tab as a child would.
  void typeAnswers() const {
    QTest::mouseClick(control(QStringLiteral("s1")), Qt::LeftButton);
    for (int i = 1; i <= 10; ++i) {
      QWidget* entry = control(QStringLiteral("s%1").arg(i));
      QCOMPARE(QApplication::focusWidget(), entry);
      QTest::keyClicks(entry, QString::fromUtf8(kTyped[i - 1]));
      QTest::keyClick(entry, Qt::Key_Tab);
    }
  }

 private slots:
  void initTestCase() {
    // The shipped answer password, whatever this user has set.
    keepTestSettings();
    prepareApplication();
  }
  void cleanup() { form_.reset(); }

  // Two papers in one run, typed by keyboard and handed in by mouse; the second hand-in's score
  // starts from 0.
  void wholePaper() {
    TForm1& form = makeForm(tenQuestions(2));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    timer(QStringLiteral("Timer1"))->setInterval(3600 * 1000);  // the time stays 0分0秒

    press(QStringLiteral("Button1"));
    QCOMPARE(control<QLabel>(QStringLiteral("T10"))->text(), QStringLiteral("80－15＝"));
    QVERIFY(control(QStringLiteral("Button2"))->isEnabled());
    QVERIFY(timer(QStringLiteral("Timer1"))->isActive());
    typeAnswers();
    press(QStringLiteral("Button2"));

    QCOMPARE(rowTexts(QStringLiteral("ju"), 10), QStringLiteral("√××××√√√√√"));
    for (int i = 1; i <= 10; ++i) QVERIFY(control(QStringLiteral("ju%1").arg(i))->isVisible());
    QVERIFY(control(QStringLiteral("Lfen"))->isVisible());
    QVERIFY(control(QStringLiteral("Label6"))->isVisible());
    QCOMPARE(control<QLabel>(QStringLiteral("Lfen"))->text(), QStringLiteral("60"));
    QCOMPARE(control<QLabel>(QStringLiteral("Label7"))->text(), QStringLiteral("☺"));
    QVERIFY(!timer(QStringLiteral("Timer1"))->isActive());
    QVERIFY(!control(QStringLiteral("Button2"))->isEnabled());
    const QByteArray first = gbkLines(paperLines() + QStringList{"成绩:60", "用时:0分0秒", ""});
    QCOMPARE(fileBytes(logPath()), first);

    // The next paper: every answer right but the fifth.
    press(QStringLiteral("Button1"));
    QVERIFY(!control(QStringLiteral("ju1"))->isVisible());
    QVERIFY(!control(QStringLiteral("Lfen"))->isVisible());
    QCOMPARE(control<QLabel>(QStringLiteral("Label7"))->text(), QString());
    for (int i = 1; i <= 10; ++i) {
      if (i == 5) continue;
      auto* entry = control<QLineEdit>(QStringLiteral("s%1").arg(i));
      QTest::keyClicks(entry, QString::fromUtf8(kTenQuestions[i - 1][1]));
    }
    press(QStringLiteral("Button2"));
    QCOMPARE(rowTexts(QStringLiteral("ju"), 10), QStringLiteral("√√√√×√√√√√"));
    QCOMPARE(control<QLabel>(QStringLiteral("Lfen"))->text(), QStringLiteral("90"));
    QCOMPARE(control<QLabel>(QStringLiteral("Label7"))->text(), QStringLiteral("☺☺"));
    QCOMPARE(fileBytes(logPath()),
             first + gbkLines(paperLines() + QStringList{"成绩:90", "用时:0分0秒", ""}));
  }

  // Two presses of "交卷" in a row, with the watcher kept out: one hand-in, one block.
  void twoPressesHandInOnce() {
    makeForm(tenQuestions(1));
    timer(QStringLiteral("Timer2"))->stop();
    press(QStringLiteral("Button1"));
    QTest::keyClicks(control(QStringLiteral("s1")), QStringLiteral("5"));
    press(QStringLiteral("Button2"));
    QTest::keyClicks(control(QStringLiteral("s2")), QStringLiteral("5"));
    press(QStringLiteral("Button2"));
    QCOMPARE(rowTexts(QStringLiteral("ju"), 2), QStringLiteral("√×"));
    QCOMPARE(control<QLabel>(QStringLiteral("Lfen"))->text(), QStringLiteral("10"));
    QCOMPARE(handInBlocks(fileBytes(logPath())), 1);
  }

  // The clock ticks through Timer1 into the labels and stops at the hand-in, which logs the
  // time shown.
  void clockTicksAndStops() {
    makeForm(tenQuestions(1));
    QTimer* clock = timer(QStringLiteral("Timer1"));
    clock->setInterval(20);
    press(QStringLiteral("Button1"));
    auto* seconds = control<QLabel>(QStringLiteral("Label127"));
    QTRY_VERIFY(seconds->text().toInt() >= 3);
    QCOMPARE(control<QLabel>(QStringLiteral("Label129"))->text(), QStringLiteral("0"));
    press(QStringLiteral("Button2"));
    const QString stopped = seconds->text();
    QVERIFY(!clock->isActive());
    QTest::qWait(100);
    QCOMPARE(seconds->text(), stopped);
    QVERIFY(fileBytes(logPath()).endsWith(gbkLines({"用时:0分" + stopped + "秒", ""})));
  }

  // The watcher (Timer2) disables "交卷" when the paper has no questions, and leaves it enabled
  // while a paper waits to be handed in.
  void watcherKeepsHandInHonest() {
    makeForm(tenQuestions(1));
    auto* handIn = control<QPushButton>(QStringLiteral("Button2"));
    control<QComboBox>(QStringLiteral("ComboBox2"))->setEditText(QStringLiteral("几道"));
    press(QStringLiteral("Button1"));
    QCOMPARE(control<QLabel>(QStringLiteral("T1"))->text(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!handIn->isEnabled(), 2000);

    control<QComboBox>(QStringLiteral("ComboBox2"))->setCurrentIndex(0);
    press(QStringLiteral("Button1"));
    QVERIFY(handIn->isEnabled());
    QTest::qWait(300);  // three ticks of the watcher
    QVERIFY(handIn->isEnabled());
  }

  // 看答案 asks for the password; typing it into Edit5 shows the answers at its last key, and
  // 隐藏答案 hides them again.
  void passwordShowsAnswers() {
    makeForm(tenQuestions(1));
    press(QStringLiteral("Button1"));
    auto* view = control<QPushButton>(QStringLiteral("Button4"));
    auto* field = control<QLineEdit>(QStringLiteral("Edit5"));
    press(QStringLiteral("Button4"));
    QCOMPARE(view->text(), QStringLiteral("请输入密码"));
    QVERIFY(field->isVisible());

    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("plum"));
    QVERIFY(!control(QStringLiteral("result1"))->isVisible());
    QTest::keyClick(field, Qt::Key_O);
    QCOMPARE(view->text(), QStringLiteral("隐藏答案"));
    QVERIFY(!field->isVisible());
    QCOMPARE(field->text(), QString());
    for (int i = 1; i <= 10; ++i) QVERIFY(control(QStringLiteral("result%1").arg(i))->isVisible());
    QCOMPARE(rowTexts(QStringLiteral("result"), 10), QStringLiteral("55555-44208965"));
    QVERIFY(!control(QStringLiteral("result11"))->isVisible());

    press(QStringLiteral("Button4"));
    QCOMPARE(view->text(), QStringLiteral("看答案"));
    for (int i = 1; i <= 10; ++i) QVERIFY(!control(QStringLiteral("result%1").arg(i))->isVisible());
  }

  // "你的成绩是" stands inside the score card's border (Image2's frame, 2 to 6 pixels from the
  // window's left edge), not across it.
  void scoreCaptionInsideTheCard() {
    FormFixture f(tenQuestions());
    f.press(QStringLiteral("Button1"));
    f.press(QStringLiteral("Button2"));
    auto* label6 = f.control<QLabel>(QStringLiteral("Label6"));
    QVERIFY(label6->isVisible());
    const QImage window = f->grab().toImage();
    int left = window.width(), inked = 0;
    const QRect caption = label6->geometry();
    for (int y = caption.top(); y <= caption.bottom(); ++y) {
      for (int x = 0; x <= caption.right(); ++x) {
        const QColor c = window.pixelColor(x, y);
        if (c.red() - c.green() > 40 && c.blue() - c.green() > 40 && c.red() < 220) {
          left = std::min(left, x);
          ++inked;
        }
      }
    }
    QVERIFY2(inked > 50, "no purple text");
    QVERIFY2(left >= 7, qPrintable(QStringLiteral("purple ink from x=%1").arg(left)));
  }
};

QTEST_MAIN(TestPaperWindow)
#include "tst_paper_window.moc"
