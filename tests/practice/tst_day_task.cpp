// A child's day against the parent's task: done, partly, not and no task from the papers of
// that local day, the review part met by a review paper or by nothing due, the weekdays, and the
// strip of the last 7 days with the month's count.
#include <QtTest>
#include <chrono>
#include <string>
#include <vector>

#include "day_task.h"
#include "local_time.h"

Q_DECLARE_METATYPE(DailyTask)
Q_DECLARE_METATYPE(DayState)

namespace {

using Clock = std::chrono::system_clock;

std::int64_t ms(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// A paper handed in on 2024-03-<day> at `hour`, `wrong` of its 5 questions wrong.
KeptPaper paper(int day, int hour, PaperMode mode, int wrong = 0, int salt = 0) {
  KeptPaper p;
  p.handedInAtMs = ms(localTime(2024, 3, day, hour, 0, 0));
  p.drawnAtMs = p.handedInAtMs - 60'000;
  p.mode = mode;
  for (int k = 1; k <= 5; ++k) {
    KeptAnswer a;
    a.position = k;
    a.question = std::to_string(salt * 10 + k) + "＋1＝";
    a.answer = std::to_string(salt * 10 + k + 1);
    a.typed = k <= wrong ? "0" : a.answer;
    a.right = k > wrong;
    p.answers.push_back(a);
  }
  return p;
}

DailyTask task(int newPapers, bool review, bool daily) {
  DailyTask t;
  t.newPapers = newPapers;
  t.review = review;
  t.daily = daily;
  return t;
}

}  // namespace

class TestDayTask : public QObject {
  Q_OBJECT

 private slots:
  // 2024-03-08 is a Friday; the day is measured at 20:00.
  void state_data() {
    QTest::addColumn<DailyTask>("task");
    QTest::addColumn<std::vector<KeptPaper>>("papers");
    QTest::addColumn<DayState>("state");
    const auto o = PaperMode::kOrdinary;
    const auto r = PaperMode::kReview;
    DailyTask weekend = task(1, false, false);
    weekend.weekdays = {false, false, false, false, false, true, true};

    QTest::newRow("no task set") << DailyTask{} << std::vector{paper(8, 9, o)} << DayState::kNoTask;
    QTest::newRow("not a weekday of the task")
        << weekend << std::vector<KeptPaper>{} << DayState::kNoTask;
    QTest::newRow("one new paper asked, none")
        << task(1, false, false) << std::vector<KeptPaper>{} << DayState::kNot;
    QTest::newRow("one new paper asked, handed in")
        << task(1, false, false) << std::vector{paper(8, 9, o)} << DayState::kDone;
    QTest::newRow("two asked, one handed in")
        << task(2, false, false) << std::vector{paper(8, 9, o)} << DayState::kPartly;
    QTest::newRow("yesterday's paper is not today's")
        << task(1, false, false) << std::vector{paper(7, 9, o)} << DayState::kNot;
    QTest::newRow("a review paper is no new paper")
        << task(1, false, false) << std::vector{paper(8, 9, r)} << DayState::kPartly;
    QTest::newRow("review asked, nothing due: done without a paper")
        << task(0, true, false) << std::vector{paper(6, 9, o)} << DayState::kDone;
    QTest::newRow("review asked, mistakes due and not reviewed")
        << task(0, true, false) << std::vector{paper(6, 9, o, 2)} << DayState::kNot;
    QTest::newRow("review asked, reviewed")
        << task(0, true, false) << std::vector{paper(6, 9, o, 2), paper(8, 9, r, 0)}
        << DayState::kDone;
    QTest::newRow("new and review: a new paper with mistakes leaves the review")
        << task(1, true, false) << std::vector{paper(8, 9, o, 1, 1)} << DayState::kPartly;
    QTest::newRow("new and review: both")
        << task(1, true, false) << std::vector{paper(8, 9, o, 1, 1), paper(8, 10, r, 0, 1)}
        << DayState::kDone;
    QTest::newRow("每日练习 asked, an ordinary paper instead")
        << task(0, false, true) << std::vector{paper(8, 9, o)} << DayState::kPartly;
    QTest::newRow("每日练习 asked and handed in")
        << task(0, false, true) << std::vector{paper(8, 9, PaperMode::kDaily)} << DayState::kDone;
    QTest::newRow("a printed paper's marks entered today: a new paper")
        << task(1, false, false) << std::vector{paper(8, 9, PaperMode::kOnPaper)}
        << DayState::kDone;
  }

  void state() {
    QFETCH(DailyTask, task);
    QFETCH(std::vector<KeptPaper>, papers);
    QFETCH(DayState, state);
    const auto now = localTime(2024, 3, 8, 20, 0, 0);
    QCOMPARE(dayProgress(task, papers, localDay(now), now).state, state);
  }

  // The picker's figures: the papers of each kind and the mistakes due now.
  void progressCounts() {
    const std::vector papers{
        paper(8, 9, PaperMode::kOrdinary, 3), paper(8, 10, PaperMode::kReview, 0, 1),
        paper(8, 11, PaperMode::kDaily, 0, 5), paper(7, 9, PaperMode::kOrdinary)};
    const auto now = localTime(2024, 3, 8, 20, 0, 0);
    const DayProgress p = dayProgress(task(1, true, true), papers, localDay(now), now);
    QCOMPARE(p.newPapers, 1);
    QCOMPARE(p.reviewPapers, 1);
    QCOMPARE(p.dailyPapers, 1);
    QCOMPARE(p.mistakesDue, std::size_t{3});
  }

  // A past day's review counts the mistakes due by its end, not those made since.
  void pastDayReview() {
    const std::vector papers{paper(5, 9, PaperMode::kOrdinary),
                             paper(7, 9, PaperMode::kOrdinary, 2)};
    const auto now = localTime(2024, 3, 8, 20, 0, 0);
    const DailyTask t = task(0, true, false);
    QCOMPARE(dayProgress(t, papers, localDay(localTime(2024, 3, 6, 12, 0, 0)), now).state,
             DayState::kDone);
    QCOMPARE(dayProgress(t, papers, localDay(localTime(2024, 3, 7, 12, 0, 0)), now).state,
             DayState::kPartly);
  }

  // Mon 4 .. Sun 10 March, weekdays only; measured on the Sunday.
  void lastSevenDaysAndMonth() {
    DailyTask t = task(1, false, false);
    t.weekdays = {true, true, true, true, true, false, false};
    std::vector<KeptPaper> papers{paper(1, 9, PaperMode::kOrdinary),   // Fri 1st: done
                                  paper(4, 9, PaperMode::kOrdinary),   // Mon: done
                                  paper(5, 9, PaperMode::kReview),     // Tue: partly
                                  paper(7, 9, PaperMode::kOrdinary),   // Thu: done
                                  paper(9, 9, PaperMode::kOrdinary)};  // Sat: no task
    const auto now = localTime(2024, 3, 10, 18, 0, 0);
    const std::vector<DayState> expected{DayState::kDone,  DayState::kPartly, DayState::kNot,
                                         DayState::kDone,  DayState::kNot,    DayState::kNoTask,
                                         DayState::kNoTask};
    QCOMPARE(lastDays(t, papers, now), expected);
    QCOMPARE(daysDoneThisMonth(t, papers, now), 3);
  }
};

QTEST_MAIN(TestDayTask)
#include "tst_day_task.moc"
