// The mistake book's schedule: histories of one question, handed in on given local days, and
// the box, due day and learned day they lead to; what it keeps of each item; its order.
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>

#include "kept_paper.h"
#include "local_time.h"
#include "mistake_book.h"

namespace {

const std::string kQuestion = "7×8＝";
const std::string kAnswer = "56";

void useTimeZone(const char* zone) {
  qputenv("TZ", zone);
  tzset();
}

// Day d of the test's calendar (2026-03-02 + d) at the given local time.
std::chrono::system_clock::time_point dayAt(int d, int hour = 9, int minute = 0) {
  return localTime(2026, 3, 2 + d, hour, minute, 0);
}

// "0 ×, 0 √, 1@00:05 √, 2 空": one paper per entry, the question handed in wrong, right or empty
// on that day (09:00 unless a time is given). An answered row follows it, except after "尾空": the
// question left empty as the last row of a paper handed in early.
std::vector<KeptPaper> history(const QString& text) {
  std::vector<KeptPaper> papers;
  for (const QString& entry : text.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
    const QStringList parts = entry.split(' ');
    const QStringList when = parts[0].split('@');
    int hour = 9, minute = 0;
    if (when.size() == 2) {
      hour = when[1].section(':', 0, 0).toInt();
      minute = when[1].section(':', 1, 1).toInt();
    }
    const std::string typed = parts[1] == "√" ? kAnswer : parts[1] == "×" ? "54" : "";
    std::vector<KeptRow> rows = {{kQuestion, kAnswer, typed}};
    if (parts[1] != "尾空") rows.push_back({"1＋1＝", "2", "2"});
    papers.push_back(keptPaper(dayAt(when[0].toInt(), hour, minute), rows));
  }
  return papers;
}

int dayNumber(LocalDay day) {
  return static_cast<int>((day - LocalDay{std::chrono::year{2026} / 3 / 2}).count());
}

QString describe(const MistakeBook& book) {
  for (std::size_t i = 0; i < book.items.size(); ++i) {
    const MistakeItem& item = book.items[i];
    if (item.question != kQuestion) continue;
    return QStringLiteral("box %1, due day %2, %3")
        .arg(item.box)
        .arg(dayNumber(item.due))
        .arg(i < book.dueCount ? "due now" : "waiting");
  }
  for (const MistakeItem& item : book.learned)
    if (item.question == kQuestion)
      return QStringLiteral("learned day %1").arg(dayNumber(*item.learnedOn));
  return QStringLiteral("not in the book");
}

const QString kToBox4 = QStringLiteral("0 ×, 0 √, 1 √, 4 √");

}  // namespace

class MistakeBookTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { useTimeZone("Asia/Shanghai"); }

  void schedule_data() {
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("today");
    QTest::addColumn<QString>("expected");

    QTest::newRow("right only never enters") << "0 √, 3 √" << 3 << "not in the book";
    QTest::newRow("no answers at all") << "" << 0 << "not in the book";
    QTest::newRow("wrong enters box 1 due at once") << "0 ×" << 0 << "box 1, due day 0, due now";
    QTest::newRow("empty counts as wrong") << "0 空" << 0 << "box 1, due day 0, due now";
    QTest::newRow("left empty after the last typed row stays out")
        << "0 尾空" << 0 << "not in the book";
    QTest::newRow("due and left empty at the end stays due")
        << "0 ×, 0 √, 1 尾空" << 1 << "box 2, due day 1, due now";
    QTest::newRow("still due days later") << "0 ×" << 9 << "box 1, due day 0, due now";
    QTest::newRow("right the same day: box 2 after 1 day")
        << "0 ×, 0 √" << 0 << "box 2, due day 1, waiting";
    QTest::newRow("box 2 comes due the next day") << "0 ×, 0 √" << 1 << "box 2, due day 1, due now";
    QTest::newRow("right before due changes nothing")
        << "0 ×, 0 √, 0 √" << 0 << "box 2, due day 1, waiting";
    QTest::newRow("box 2 right: box 3 after 3 days")
        << "0 ×, 0 √, 1 √" << 1 << "box 3, due day 4, waiting";
    QTest::newRow("box 3 right before due")
        << "0 ×, 0 √, 1 √, 3 √" << 3 << "box 3, due day 4, waiting";
    QTest::newRow("box 3 right: box 4 after 7 days")
        << kToBox4 << 4 << "box 4, due day 11, waiting";
    QTest::newRow("box 4 right a day early")
        << kToBox4 + ", 10 √" << 10 << "box 4, due day 11, waiting";
    QTest::newRow("box 4 right when due: learned") << kToBox4 + ", 11 √" << 11 << "learned day 11";
    QTest::newRow("late review moves on from its own day")
        << "0 ×, 5 √, 8 √" << 8 << "box 3, due day 11, waiting";
    QTest::newRow("wrong in box 3 back to box 1")
        << "0 ×, 0 √, 1 √, 2 ×" << 2 << "box 1, due day 2, due now";
    QTest::newRow("wrong while not due back to box 1")
        << "0 ×, 0 √, 0 ×" << 0 << "box 1, due day 0, due now";
    QTest::newRow("empty in box 4 back to box 1")
        << kToBox4 + ", 5 空" << 5 << "box 1, due day 5, due now";
    QTest::newRow("wrong after learned comes back")
        << kToBox4 + ", 11 √, 20 ×" << 20 << "box 1, due day 20, due now";
    QTest::newRow("right after learned stays learned")
        << kToBox4 + ", 11 √, 12 √" << 12 << "learned day 11";
  }

  void schedule() {
    QFETCH(QString, history);
    QFETCH(int, today);
    QFETCH(QString, expected);
    QCOMPARE(describe(buildMistakeBook(::history(history), dayAt(today, 12))), expected);
  }

  // Right on every due day from the next one on: box 1 needs 1 + 3 + 7 days more, box 4 none; an
  // overdue item can start today at the earliest.
  void earliestLearned_data() {
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("learnedDay");
    QTest::newRow("box 1 due today") << "0 ×" << 0 << 11;
    QTest::newRow("box 1 overdue since day 0") << "0 ×" << 5 << 16;
    QTest::newRow("box 2 due tomorrow") << "0 ×, 0 √" << 0 << 11;
    QTest::newRow("box 4 due on day 11") << kToBox4 << 4 << 11;
  }

  void earliestLearned() {
    QFETCH(QString, history);
    QFETCH(int, today);
    QFETCH(int, learnedDay);
    const MistakeBook book = buildMistakeBook(::history(history), dayAt(today, 12));
    QCOMPARE(book.items.size(), std::size_t(1));
    QCOMPARE(dayNumber(earliestLearnedDay(book.items[0], book.today)), learnedDay);
  }

  // Days are the local calendar's: a minute past midnight is the next day, and a day of 23
  // hours (the spring change of clocks) is still one day.
  void calendarDays_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("today");
    QTest::addColumn<QString>("expected");

    // 00:05 in Shanghai is 16:05 UTC of the day before.
    QTest::newRow("Shanghai: ten minutes and a midnight apart")
        << QByteArray("Asia/Shanghai") << "0@23:50 ×, 0@23:55 √, 1@00:05 √" << 1
        << "box 3, due day 4, waiting";
    QTest::newRow("Shanghai: 23:55 is still the day before")
        << QByteArray("Asia/Shanghai") << "0@00:05 ×, 0@00:10 √, 0@23:55 √" << 0
        << "box 2, due day 1, waiting";
    // Berlin moves its clocks on 2026-03-29, day 27 here.
    QTest::newRow("Berlin: across the change of clocks")
        << QByteArray("Europe/Berlin") << "26@23:50 ×, 26@23:55 √, 27@00:05 √, 30@00:01 √" << 30
        << "box 4, due day 37, waiting";
  }

  void calendarDays() {
    QFETCH(QByteArray, zone);
    QFETCH(QString, history);
    QFETCH(int, today);
    QFETCH(QString, expected);
    useTimeZone(zone.constData());
    QCOMPARE(describe(buildMistakeBook(::history(history), dayAt(today, 12))), expected);
  }

  // What an item keeps beside its schedule: the answer, every wrong hand-in counted (also from
  // before it was learned) and the last three typed texts, newest first, right ones included.
  void itemKeepsWhatWasTyped() {
    std::vector<KeptPaper> papers;
    const std::vector<std::string> typed = {"54", "56", "", "65", "56"};
    for (std::size_t d = 0; d < typed.size(); ++d)
      papers.push_back(keptPaper(dayAt(static_cast<int>(d)),
                                 {{kQuestion, kAnswer, typed[d]}, {"1＋1＝", "2", "2"}}));
    const MistakeBook book = buildMistakeBook(papers, dayAt(5));
    QCOMPARE(book.items.size(), std::size_t(1));
    const MistakeItem& item = book.items[0];
    QCOMPARE(item.answer, kAnswer);
    QCOMPARE(item.timesWrong, 3);
    QCOMPARE(item.lastTyped, (std::vector<std::string>{"56", "65", ""}));
    QCOMPARE(item.box, 2);
  }

  // Due items first, most overdue first (of two due the same day, the one put there first);
  // then the waiting ones by their due day; learned ones apart, latest learned first.
  void order() {
    std::vector<KeptPaper> papers;
    auto wrong = [&](int day, int hour, const std::string& q) {
      papers.push_back(keptPaper(dayAt(day, hour), {{q, "1", "0"}}));
    };
    auto right = [&](int day, const std::string& q) {
      papers.push_back(keptPaper(dayAt(day, 10), {{q, "1", "1"}}));
    };
    wrong(0, 9, "waits long＝");
    right(0, "waits long＝");
    right(1, "waits long＝");  // box 3, due day 4
    wrong(2, 11, "due late＝");
    wrong(2, 9, "due early＝");
    wrong(1, 9, "most overdue＝");
    wrong(3, 9, "waits short＝");
    right(3, "waits short＝");  // box 2, due day 4 too, but put there later
    for (const char* q : {"learned first＝", "learned last＝"}) {
      wrong(-20, 8, q);
      for (int d : {-20, -19, -16}) right(d, q);
    }
    right(-9, "learned first＝");
    right(-8, "learned last＝");
    const MistakeBook book = buildMistakeBook(papers, dayAt(3, 12));

    QStringList items;
    for (const MistakeItem& i : book.items) items << QString::fromStdString(i.question);
    QCOMPARE(items, (QStringList{"most overdue＝", "due early＝", "due late＝", "waits long＝",
                                 "waits short＝"}));
    QCOMPARE(book.dueCount, std::size_t(3));
    QCOMPARE(book.due().size(), std::size_t(3));
    QStringList learned;
    for (const MistakeItem& i : book.learned) learned << QString::fromStdString(i.question);
    QCOMPARE(learned, (QStringList{"learned last＝", "learned first＝"}));
  }

  // A question of a form is that question: its text and its form. It enters as it was missed, is
  // moved on and learned only by right answers to the same question in the same form, and the
  // book and its walk over the papers one at a time say the same.
  void formQuestions_data() {
    QTest::addColumn<QString>("papers");  // "day text form typed; ...", one paper each
    QTest::addColumn<int>("today");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a missed 填空 comes back as that 填空")
        << "0 □＋5＝12 blank 8" << 0 << "□＋5＝12 blank 7 box 1 due day 0";
    QTest::newRow("a 比大小 typed as ASCII signs, learned on its due days")
        << "0 3＋4○8 compare >; 0 3＋4○8 compare <; 1 3＋4○8 compare ＜; 4 3＋4○8 compare <; "
           "11 3＋4○8 compare <"
        << 11 << "learned: 3＋4○8 compare ＜ day 11";
    QTest::newRow("the same text answered right in another form moves nothing")
        << "0 18÷6＝ remainder 3.1; 0 18÷6＝ result 3; 1 18÷6＝ result 3" << 1
        << "18÷6＝ remainder 3 box 1 due day 0";
    QTest::newRow("one text missed in two forms is two items")
        << "0 18÷6＝ result 2; 0 18÷6＝ remainder 2 1; 0 18÷6＝ remainder 3 0" << 1
        << "18÷6＝ remainder 3 box 2 due day 1 | 18÷6＝ result 3 box 1 due day 0";
    QTest::newRow("a remainder left out when it is 0 is right")
        << "0 17÷5＝ remainder 3; 0 17÷5＝ remainder 3 2; 0 18÷6＝ remainder 3" << 0
        << "17÷5＝ remainder 3……2 box 2 due day 1";
    QTest::newRow("括号 and 填空 of several steps")
        << "0 （12－5）×3＝ brackets 36; 0 8＋□－3＝9 blank 4" << 0
        << "（12－5）×3＝ brackets 21 box 1 due day 0";
  }

  void formQuestions() {
    QFETCH(QString, papers);
    QFETCH(int, today);
    QFETCH(QString, expected);
    const std::map<std::string, std::string> answers = {
        {"□＋5＝12", "7"},  {"3＋4○8", "＜"},        {"18÷6＝", "3"},
        {"17÷5＝", "3……2"}, {"（12－5）×3＝", "21"}, {"8＋□－3＝9", "4"}};
    std::vector<KeptPaper> kept;
    int minute = 0;
    for (const QString& entry : papers.split(QStringLiteral("; "))) {
      const QStringList parts = entry.split(' ');
      const std::string question = parts[1].toStdString();
      const std::optional<QuestionForm> form = formOfKey(parts[2].toStdString());
      QVERIFY(form);
      const std::string typed = parts.mid(3).join(' ').toStdString();
      kept.push_back(keptPaper(dayAt(parts[0].toInt(), 9, minute++),
                               {KeptRow(question, answers.at(question), typed, {}, *form)}));
    }
    auto describeForms = [](const MistakeBook& book) {
      QStringList items, learned;
      auto name = [](const MistakeItem& i) {
        return QStringLiteral("%1 %2 %3")
            .arg(QString::fromStdString(i.question), QString::fromUtf8(formKey(i.form)),
                 QString::fromStdString(i.answer));
      };
      for (const MistakeItem& i : book.items)
        items << name(i) + QStringLiteral(" box %1 due day %2").arg(i.box).arg(dayNumber(i.due));
      for (const MistakeItem& i : book.learned)
        learned << name(i) + QStringLiteral(" day %1").arg(dayNumber(*i.learnedOn));
      std::sort(items.begin(), items.end());
      return learned.isEmpty() ? items.join(QStringLiteral(" | "))
                               : QStringLiteral("learned: ") + learned.join(QStringLiteral(" | "));
    };
    const MistakeBook book = buildMistakeBook(kept, dayAt(today, 12));
    QCOMPARE(describeForms(book), expected);
    MistakeWalk walk;
    for (const KeptPaper& paper : kept) walk.add(paper);
    QCOMPARE(describeForms(walk.bookAt(dayAt(today, 12))), expected);
  }
};

QTEST_GUILESS_MAIN(MistakeBookTest)
#include "tst_mistake_book.moc"
