// 谁来做题？: each child's large button and its line from the answers kept in the child's folder
// on a fixed day, the child's own buttons after it (复习错题 only when mistakes are due), one
// child's buttons straight away, and the keyboard alone from the first button to a choice. The
// window shows before the answers are counted, each line saying 正在数… until its count comes
// back from the worker, and closes while they are still counted.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <chrono>
#include <memory>

#include "answer_store.h"
#include "child_picker.h"
#include "daily_task_file.h"
#include "fonts.h"
#include "local_time.h"

namespace {

using Clock = std::chrono::system_clock;

// Whole milliseconds since the clock's epoch, the unit of drawnAtMs and handedInAtMs; anything
// finer is cut off.
std::int64_t ms(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// A paper of ten different questions handed in at `at`, the first `wrong` of them wrong.
KeptPaper paper(Clock::time_point at, int wrong, int salt) {
  KeptPaper p;
  p.dateLine = "2024年3月8日 09:05:07";
  p.drawnAtMs = ms(at) - 60'000;
  p.handedInAtMs = ms(at);
  p.settings.addEnabled = true;
  p.settings.addLimit = p.settings.subLimit = p.settings.mulLimit = p.settings.divLimit = "100";
  p.settings.questionCount = 10;
  p.score = "80";
  for (int k = 1; k <= 10; ++k) {
    KeptAnswer a;
    a.position = k;
    // The salt keeps papers apart: salt 1 asks 11＋1＝ to 20＋1＝, salt 2 asks 21＋1＝ to 30＋1＝. Two
    // papers with the same salt would share their questions.
    a.question = std::to_string(salt * 10 + k) + "＋1＝";
    a.answer = std::to_string(salt * 10 + k + 1);
    // With a salt of 1 or more the right answer is at least 12, so a typed 0 really is wrong and
    // agrees with the flag set below.
    a.typed = k <= wrong ? "0" : a.answer;
    a.right = k > wrong;
    p.answers.push_back(a);
  }
  return p;
}

// The search goes through nested widgets too and returns the labels in child order, so callers
// compare both the texts and their order.
QStringList textsOn(const QWidget* button) {
  QStringList texts;
  for (const QLabel* label : button->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

}  // namespace

class TestChildPicker : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Filled once in initTestCase and shared by the tests; family_[n] belongs to the button named
  // child(n + 1).
  std::vector<Child> family_;

  // Makes the folder and keeps the papers in the order given. The store is a local, destroyed on
  // return before any picker looks at the folder.
  Child childWith(const QString& name, const std::vector<KeptPaper>& papers) {
    const QString folder = dir_.filePath(name);
    // QVERIFY returns without a value, so it cannot be used in a function that returns one; qFatal
    // ends the run instead.
    if (!QDir().mkpath(folder)) qFatal("no folder");
    AnswerStore store((folder + QStringLiteral("/答题记录.sqlite")).toStdString());
    for (const KeptPaper& p : papers) store.keep(p);
    return {name, folder};
  }

  // 小军: one new paper a school day, handed in on Friday the 8th. 小兰: two new papers and the
  // review every day; on the 8th one paper with two wrong, reviewed right on the 9th. 小芳: one
  // 每日练习 a day, done on the 8th.
  const std::vector<Child>& taskedChildren() {
    if (!tasked_.empty()) return tasked_;
    const auto friday = localTime(2024, 3, 8, 9, 0, 0);
    const Child pupil = childWith(QStringLiteral("小军"), {paper(friday, 0, 5)});
    DailyTask schoolDays;
    schoolDays.newPapers = 1;
    schoolDays.weekdays = {true, true, true, true, true, false, false};
    DailyTaskFile(pupil.folder).save(schoolDays);
    const KeptPaper wrong = paper(friday, 2, 7);
    KeptPaper review = paper(localTime(2024, 3, 9, 9, 0, 0), 0, 7);
    review.mode = PaperMode::kReview;
    Child busy = childWith(QStringLiteral("小兰"), {wrong, review});
    DailyTaskFile(busy.folder).save(DailyTask{.newPapers = 2, .review = true});
    KeptPaper daily = paper(friday, 0, 8);
    daily.mode = PaperMode::kDaily;
    const Child dailyOnly = childWith(QStringLiteral("小芳"), {daily});
    DailyTaskFile(dailyOnly.folder).save(DailyTask{.daily = true});
    tasked_ = {pupil, busy, dailyOnly};
    return tasked_;
  }
  std::vector<Child> tasked_;

  template <typename T = QWidget>
  static T* in(const ChildPicker& picker, const QString& name) {
    // Null when the name is missing or the widget is of another type; stopping here names the
    // control instead of crashing in the caller.
    T* w = picker.findChild<T*>(name);
    if (w == nullptr) qFatal("no %s", qPrintable(name));
    return w;
  }

 private slots:
  void initTestCase() {
    registerFontSubstitutes();
    QVERIFY(dir_.isValid());
    const auto yesterday = march8() - std::chrono::hours(24);
    family_ = {
        // Two wrong this morning: both due at once.
        childWith(QStringLiteral("小明"), {paper(march8() - std::chrono::hours(5), 2, 1)}),
        // Two papers today, all right, and one yesterday.
        childWith(QStringLiteral("小红"), {paper(yesterday, 0, 2), paper(march8(), 0, 3),
                                           paper(march8() - std::chrono::hours(1), 0, 4)}),
        // Nothing yet: no answers kept at all.
        {QStringLiteral("小刚"), dir_.filePath(QStringLiteral("小刚"))},
        {QStringLiteral("小丽"), dir_.filePath(QStringLiteral("nowhere"))},
    };
    QVERIFY(QDir().mkpath(family_[2].folder));
  }

  void buttonsAndLines_data() {
    QTest::addColumn<int>("child");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("review");  // 复习错题 offered
    // 小明 has handed in a paper too, but the line tells of the mistakes due and not of the count of
    // papers.
    QTest::newRow("mistakes due") << 0 << "今天有 2 道错题要复习" << true;
    // Three papers are kept, and yesterday's is left out of the count.
    QTest::newRow("papers today") << 1 << "今天做了 2 张" << false;
    QTest::newRow("nothing yet") << 2 << "今天还没做题" << false;
  }

  void buttonsAndLines() {
    QFETCH(int, child);
    QFETCH(QString, line);
    QFETCH(bool, review);
    ChildPicker picker(family_, march8());
    picker.show();
    QCOMPARE(picker.windowTitle(), QStringLiteral("谁来做题？"));
    const QString name = family_[static_cast<std::size_t>(child)].name;
    auto* button = in<QPushButton>(picker, QStringLiteral("child%1").arg(child + 1));
    QTRY_COMPARE(textsOn(button), (QStringList{name, line}));
    QCOMPARE(button->accessibleName(), name + QStringLiteral("，") + line);

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(in<QLabel>(picker, QStringLiteral("childName"))->text(), name);
    QCOMPARE(in<QLabel>(picker, QStringLiteral("childLine"))->text(), line);
    QVERIFY(in(picker, QStringLiteral("newPaper"))->isVisible());
    QCOMPARE(in(picker, QStringLiteral("reviewPaper"))->isVisible(), review);
    auto* chosen = in<QPushButton>(
        picker, review ? QStringLiteral("reviewPaper") : QStringLiteral("newPaper"));
    QTest::mouseClick(chosen, Qt::LeftButton);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QVERIFY(picker.choice());
    QCOMPARE(picker.choice()->child.name, name);
    QCOMPARE(picker.choice()->review, review);
  }

  // A child with a day's task: the line says what the day asks and how far it is, a √ once
  // done, across days; a weekday the task leaves out reads as a day without one.
  void taskLines_data() {
    QTest::addColumn<int>("task");  // of the children below
    QTest::addColumn<int>("day");   // of March 2024; the 8th is a Friday
    QTest::addColumn<QString>("line");
    QTest::newRow("done") << 0 << 8 << "今天：新题 1/1 √";
    QTest::newRow("none yet, the next school day") << 0 << 11 << "今天：新题 0/1";
    QTest::newRow("a Saturday without a task") << 0 << 9 << "今天还没做题";
    QTest::newRow("partly: a new paper, its mistakes not reviewed")
        << 1 << 8 << "今天：新题 1/2 · 复习 2 道";
    QTest::newRow("reviewed the day after") << 1 << 9 << "今天：新题 0/2 · 复习 0 道";
    QTest::newRow("每日练习 done") << 2 << 8 << "今天：每日练习 1/1 √";
    QTest::newRow("每日练习 not yet") << 2 << 10 << "今天：每日练习 0/1";
  }

  void taskLines() {
    QFETCH(int, task);
    QFETCH(int, day);
    QFETCH(QString, line);
    const Child child = taskedChildren()[static_cast<std::size_t>(task)];
    ChildPicker picker({child}, localTime(2024, 3, day, 20, 0, 0));
    picker.show();
    QTRY_COMPARE(in<QLabel>(picker, QStringLiteral("childLine"))->text(), line);
    // The tick is heard in words.
    QString heard = line;
    if (heard.endsWith(QStringLiteral(" √")))
      heard.replace(QStringLiteral(" √"), QStringLiteral("，完成了"));
    QCOMPARE(in(picker, QStringLiteral("newPaper"))->accessibleDescription(),
             child.name + QStringLiteral("，") + heard);
  }

  // Every line says 正在数… as the window first shows, then what its child's folder holds, each
  // as its count comes back; a child chosen meanwhile gets its line and 复习错题 when it comes.
  void showsBeforeCounting() {
    ChildPicker picker(family_, march8());
    picker.show();
    const QStringList counting = {QStringLiteral("正在数…"), QStringLiteral("正在数…"),
                                  QStringLiteral("正在数…")};
    QStringList lines;
    for (int i = 1; i <= 3; ++i)
      lines << textsOn(in(picker, QStringLiteral("child%1").arg(i))).value(1);
    QCOMPARE(lines, counting);
    QTest::mouseClick(in(picker, QStringLiteral("child1")), Qt::LeftButton);
    QCOMPARE(in<QLabel>(picker, QStringLiteral("childLine"))->text(), QStringLiteral("正在数…"));
    QVERIFY(in(picker, QStringLiteral("reviewPaper"))->isHidden());

    QTRY_COMPARE(in<QLabel>(picker, QStringLiteral("childLine"))->text(),
                 QStringLiteral("今天有 2 道错题要复习"));
    QVERIFY(in(picker, QStringLiteral("reviewPaper"))->isVisible());
    const QStringList counted = {QStringLiteral("今天有 2 道错题要复习"),
                                 QStringLiteral("今天做了 2 张"), QStringLiteral("今天还没做题")};
    QTRY_COMPARE(
        [&] {
          QStringList now;
          for (int i = 1; i <= 3; ++i)
            now << textsOn(in(picker, QStringLiteral("child%1").arg(i))).value(1);
          return now;
        }(),
        counted);
  }

  // Closed while a big store is still being read: the count that comes back is dropped, and the
  // next window counts it right.
  void closedWhileCounting() {
    std::vector<KeptPaper> papers;
    for (int p = 0; p < 400; ++p) papers.push_back(paper(march8() - std::chrono::hours(1), 1, p));
    const Child big = childWith(QStringLiteral("小胖"), papers);
    for (int round = 0; round < 3; ++round) {
      auto picker = std::make_unique<ChildPicker>(std::vector<Child>{big, family_[1]}, march8());
      picker->show();
      picker.reset();
      QCoreApplication::processEvents();
    }
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60'000));
    QCoreApplication::processEvents();
    ChildPicker picker({big, family_[1]}, march8());
    QTRY_COMPARE(textsOn(in(picker, QStringLiteral("child1"))).value(1),
                 QStringLiteral("今天有 400 道错题要复习"));
  }

  // A name the window's fonts cannot draw is drawn by the emoji font: the 🐼 on the button is
  // not the box a missing glyph gets.
  void nameInEmoji() {
    const Child panda = childWith(QStringLiteral("🐼小胖"), {});
    ChildPicker picker({panda, family_[1]}, march8());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    auto* name = in(picker, QStringLiteral("child1"))->findChildren<QLabel*>().value(0);
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("🐼小胖"));
    QVERIFY(QFontMetrics(name->font()).inFontUcs4(0x1F43C));
    const QImage drawn = name->grab().toImage();
    name->setText(QString::fromUcs4(U"\U0010FFFD小胖"));  // no font has this one
    QVERIFY(drawn != name->grab().toImage());
  }

  // The picker is never shown here: texts and the enabled state can be read without that, unlike
  // isVisible().
  void missingFolderCannotBeChosen() {
    ChildPicker picker(family_, march8());
    auto* button = in<QPushButton>(picker, QStringLiteral("child4"));
    QCOMPARE(textsOn(button), (QStringList{QStringLiteral("小丽"),
                                           QStringLiteral("找不到文件夹 ") + family_[3].folder}));
    QVERIFY(!button->isEnabled());
  }

  // Down to the second child, Enter, Enter: 小红's new paper, without the mouse; the way back
  // to the family is a button too.
  void keyboardOnly() {
    ChildPicker picker(family_, march8());
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    QCOMPARE(QApplication::focusWidget(), in(picker, QStringLiteral("child1")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), in(picker, QStringLiteral("child2")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(in<QLabel>(picker, QStringLiteral("childName"))->text(), QStringLiteral("小红"));
    QCOMPARE(QApplication::focusWidget(), in(picker, QStringLiteral("newPaper")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), in(picker, QStringLiteral("dailyPaper")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), in(picker, QStringLiteral("back")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), in(picker, QStringLiteral("child2")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(in<QLabel>(picker, QStringLiteral("childName"))->text(), QStringLiteral("小明"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(picker.choice());
    QCOMPARE(picker.choice()->child.name, QStringLiteral("小明"));
    QVERIFY(!picker.choice()->review);
    QVERIFY(!picker.choice()->daily);
  }

  // 每日练习 under 做新题, for every child, by keys or by the mouse.
  void dailyChoice_data() {
    QTest::addColumn<int>("child");
    QTest::addColumn<bool>("keys");
    QTest::newRow("mistakes due, by keys") << 0 << true;
    QTest::newRow("nothing due, by keys") << 1 << true;
    QTest::newRow("nothing due, by the mouse") << 1 << false;
  }

  void dailyChoice() {
    QFETCH(int, child);
    QFETCH(bool, keys);
    ChildPicker picker({family_[static_cast<std::size_t>(child)]}, march8());
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    auto* daily = in<QPushButton>(picker, QStringLiteral("dailyPaper"));
    QCOMPARE(daily->text(), QStringLiteral("每日练习"));
    QVERIFY(daily->isVisible());
    if (keys) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
      QCOMPARE(QApplication::focusWidget(), daily);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
      QTest::mouseClick(daily, Qt::LeftButton);
    }
    QVERIFY(picker.choice());
    QCOMPARE(picker.choice()->child.name, family_[static_cast<std::size_t>(child)].name);
    QVERIFY(picker.choice()->daily);
    QVERIFY(!picker.choice()->review);
  }

  void oneChildStraightAway_data() {
    QTest::addColumn<bool>("reviewFirst");
    QTest::newRow("menu entry") << false;
    QTest::newRow("review entry") << true;
  }

  void oneChildStraightAway() {
    QFETCH(bool, reviewFirst);
    ChildPicker picker({family_[0]}, march8(), reviewFirst);
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    QCOMPARE(in<QLabel>(picker, QStringLiteral("childName"))->text(), QStringLiteral("小明"));
    QVERIFY(!in(picker, QStringLiteral("back"))->isVisible());
    QTRY_VERIFY(in(picker, QStringLiteral("reviewPaper"))->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(picker.choice());
    QCOMPARE(picker.choice()->review, reviewFirst);
  }
};

// Supplies main() with a QApplication, which must exist before any widget is made.
QTEST_MAIN(TestChildPicker)
#include "tst_child_picker.moc"
