// What the progress book works out from the papers: the chart's thinning of a long log, the trend
// in the summary line, which papers the "最近 7 天" and "最近 30 天" ranges take, and a child's
// row on the 全家 tab.
#include <QDateTime>
#include <QtTest>
#include <vector>

#include "family_figures.h"
#include "family_view.h"
#include "paper_table_model.h"
#include "progress_chart.h"
#include "summary.h"

// Qt's meta-type system has to know a type before addColumn and QFETCH can carry it through a data
// row.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<std::size_t>)

namespace {

// Papers in time order, handed in with these scores; NaN: not handed in.
LogContents papersScored(const std::vector<double>& scores) {
  // A NaN score yields a paper whose handIns stays empty. The hand-in goes straight into its paper
  // here, so no pairing step is needed, unlike in familyRow().
  LogContents log;
  for (const double score : scores) {
    LogPaper paper;
    // Taken before the push, so the papers get 1, 6, 11 and so on: distinct and rising.
    paper.line = log.papers.size() * 5 + 1;
    paper.questionCount = 10;
    if (!std::isnan(score)) paper.handIns.push_back(LogHandIn{score, 1, 0});
    log.papers.push_back(paper);
  }
  return log;
}

// A paper drawn `hoursAgo` before noon of 2024-03-08 (local time); NaN: never handed in.
struct AgedPaper {
  double hoursAgo;
  double score;
};

// Runs are laid end to end in the order given: {{2, 100}, {10, 70}} makes twelve scores, the two
// 100s first and so the oldest.
std::vector<double> repeated(std::initializer_list<std::pair<int, double>> runs) {
  std::vector<double> scores;
  for (const auto& [count, score] : runs) scores.insert(scores.end(), count, score);
  return scores;
}

}  // namespace

// Stands after the unnamed namespace closes because the macro specialises a Qt template and must
// be used at global scope.
Q_DECLARE_METATYPE(std::vector<AgedPaper>)

class TestFigures : public QObject {
  Q_OBJECT

 private slots:
  void thin_data() {
    QTest::addColumn<std::vector<double>>("values");
    // A streamed value must have exactly its column's type, so a plain 4 needs an int column;
    // thin() casts it to std::size_t.
    QTest::addColumn<int>("most");
    QTest::addColumn<std::vector<std::size_t>>("kept");
    QTest::newRow("none") << std::vector<double>{} << 4 << std::vector<std::size_t>{};
    QTest::newRow("as many as fit: all")
        << std::vector<double>{3, 1, 2, 5} << 4 << std::vector<std::size_t>{0, 1, 2, 3};
    // Room for 4 points at two per run gives two runs of four. In 5, 1, 9, 3 the lowest is at 1
    // and the highest at 2; in 2, 8, 7, 4 they are at 4 and 5.
    QTest::newRow("two runs: lowest and highest of each")
        << std::vector<double>{5, 1, 9, 3, 2, 8, 7, 4} << 4 << std::vector<std::size_t>{1, 2, 4, 5};
    QTest::newRow("high before low stays in time order")
        << std::vector<double>{9, 1, 5, 5} << 2 << std::vector<std::size_t>{0, 1};
    // Ties decide this row: the first of equal lowest values is kept and the last of equal highest
    // ones.
    QTest::newRow("a flat run keeps its first and last")
        << std::vector<double>{7, 7, 7, 7, 7, 7} << 2 << std::vector<std::size_t>{0, 5};
    QTest::newRow("one dip in a long flat log") <<
        [] {
          // Parentheses matter: they give 3000 copies of 100, where braces would give a vector of
          // two values.
          std::vector<double> v(3000, 100);
          v[1234] = 0;
          return v;
        }() << 1200
                                                << [] {
                                                     // 600 runs of 5: each keeps its first point
                                                     // and its last (the last of the highest); the
                                                     // dip's run keeps the dip and the highest just
                                                     // before it.
                                                     std::vector<std::size_t> k;
                                                     for (std::size_t r = 0; r < 600; ++r) {
                                                       const std::size_t from = r * 5;
                                                       // Index 1234 falls in run 246, which covers 1230 to
                                                       // 1234. The dip is that run's last point, so the
                                                       // last 100 in it is at 1233.
                                                       if (from == 1230) {
                                                         k.push_back(1233);
                                                         k.push_back(1234);
                                                       } else {
                                                         k.push_back(from);
                                                         k.push_back(from + 4);
                                                       }
                                                     }
                                                     return k;
                                                   }();
  }

  void thin() {
    QFETCH(std::vector<double>, values);
    QFETCH(int, most);
    QFETCH(std::vector<std::size_t>, kept);
    QCOMPARE(ProgressChart::thin(values, static_cast<std::size_t>(most)), kept);
  }

  // The last part of the summary line: the last 10 papers handed in against the up to 10 before.
  void trend_data() {
    const double notHandedIn = std::nan("");
    QTest::addColumn<std::vector<double>>("scores");
    QTest::addColumn<QString>("trend");
    // An empty expected text means the summary ends without a trend part, which trend() maps to an
    // empty string.
    QTest::newRow("none handed in") << std::vector<double>{notHandedIn} << QString();
    // Ten is the edge: nothing is left to compare with. The "level" row has eleven, the fewest
    // that give a trend.
    QTest::newRow("ten: not yet") << repeated({{10, 80}})
                                  << QStringLiteral("走势：交卷超过 10 张后显示");
    QTest::newRow("rising over twenty")
        << repeated({{10, 60}, {10, 90}})
        << QStringLiteral("走势：最近 10 张平均 90，之前 10 张平均 60，升 30 分");
    QTest::newRow("falling over twelve")
        << repeated({{2, 100}, {10, 70}})
        << QStringLiteral("走势：最近 10 张平均 70，之前 2 张平均 100，降 30 分");
    // The last ten sum to 9 * 90 + 91 = 901, so the average is 90.1 and the rise from 80 is 10.1.
    // Whole results in the other rows carry no decimals.
    QTest::newRow("rising by a fraction") << repeated({{1, 80}, {9, 90}, {1, 91}})
                                          << QStringLiteral(
                                                 "走势：最近 10 张平均 90.1，之前 1 张平均 80，"
                                                 "升 10.1 分");
    QTest::newRow("level") << repeated({{11, 80}})
                           << QStringLiteral("走势：最近 10 张平均 80，之前 1 张平均 80，持平");
    // If the five zeros were counted, the earlier average would be 500 / 15, about 33.3, and the
    // row would show a rise.
    QTest::newRow("papers before the twenty count for nothing")
        << repeated({{5, 0}, {10, 50}, {10, 50}})
        << QStringLiteral("走势：最近 10 张平均 50，之前 10 张平均 50，持平");
    std::vector<double> gaps = repeated({{1, 40}, {10, 60}});
    // The order becomes 40, 60, 60, three gaps, then eight 60s. Taking the last ten papers rather
    // than the last ten hand-ins would reach only eight scores.
    gaps.insert(gaps.begin() + 3, 3, notHandedIn);
    QTest::newRow("papers not handed in are passed over")
        << gaps << QStringLiteral("走势：最近 10 张平均 60，之前 1 张平均 40，升 20 分");
  }

  void trend() {
    QFETCH(std::vector<double>, scores);
    QFETCH(QString, trend);
    const LogContents log = papersScored(scores);
    // Row numbers are indexes into log.papers; listing all of them in order summarises the whole
    // log.
    std::vector<int> rows(log.papers.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
    const QStringList parts = summaryText(summarize(log, rows)).split(QStringLiteral(" · "));
    const QString last = parts.last();
    // Any other last part counts as no trend, so the "none handed in" row doesn't depend on what
    // the summary says instead.
    QCOMPARE(last.startsWith(QStringLiteral("走势")) ? last : QString(), trend);
  }

  // The ranges count back from a fixed now: a paper exactly 7 (30) days old is out.
  void ranges_data() {
    // Being qint64, it makes the products below qint64 as well, which the "age" column requires;
    // the bare zero is wrapped for the same reason.
    constexpr qint64 kDay = 86400;
    QTest::addColumn<int>("range");
    QTest::addColumn<qint64>("age");  // seconds before now
    QTest::addColumn<bool>("shown");
    // Ranges travel as int, so PaperRange needs no meta-type declaration; ranges() casts them
    // back.
    const int week = static_cast<int>(PaperRange::kLast7Days);
    const int month = static_cast<int>(PaperRange::kLast30Days);
    const int all = static_cast<int>(PaperRange::kAll);
    QTest::newRow("7 days: just now") << week << qint64{0} << true;
    QTest::newRow("7 days: a second inside") << week << 7 * kDay - 1 << true;
    QTest::newRow("7 days: exactly 7 days") << week << 7 * kDay << false;
    // One second short of 8 days still divides to 7 whole days, so this row would catch a filter
    // that compares truncated days.
    QTest::newRow("7 days: a day outside") << week << 8 * kDay - 1 << false;
    QTest::newRow("30 days: a second inside") << month << 30 * kDay - 1 << true;
    QTest::newRow("30 days: exactly 30 days") << month << 30 * kDay << false;
    QTest::newRow("30 days: a day outside") << month << 31 * kDay - 1 << false;
    QTest::newRow("all: years ago") << all << 3650 * kDay << true;
  }

  void ranges() {
    QFETCH(int, range);
    QFETCH(qint64, age);
    QFETCH(bool, shown);
    const std::int64_t now = 1'718'000'000;  // a fixed wall-clock now
    QCOMPARE(PaperRangeFilter::inRange(now - age, static_cast<PaperRange>(range), now), shown);
  }

  // A child's row from the papers of the log: only papers handed in are counted, averaged and
  // shown as the last one; those left unfinished are said apart.
  void familyRow_data() {
    const double unfinished = std::nan("");
    QTest::addColumn<std::vector<AgedPaper>>("papers");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("week");
    QTest::newRow("no paper") << std::vector<AgedPaper>{} << "还没有试卷"
                              << "没有做题";
    QTest::newRow("unfinished after a 100 the same day")
        << std::vector<AgedPaper>{{3, 100}, {1, unfinished}} << "2024年3月8日 09:00:00 · 成绩 100"
        << "1 张，平均 100，另有 1 张未交卷";
    // The papers fall on 6 March 10:00, 7 March 06:00 and 8 March 10:00. The average is (80 + 90)
    // / 2 = 85, with the unfinished one left out of the divisor.
    QTest::newRow("an unfinished one between two handed in")
        << std::vector<AgedPaper>{{50, 80}, {30, unfinished}, {2, 90}}
        << "2024年3月8日 10:00:00 · 成绩 90"
        << "2 张，平均 85，另有 1 张未交卷";
    // Having papers but no hand-in reads differently from having no paper at all, in both columns.
    QTest::newRow("only unfinished")
        << std::vector<AgedPaper>{{5, unfinished}, {4, unfinished}} << "还没有交过卷"
        << "没有交卷，另有 2 张未交卷";
    QTest::newRow("unfinished before the 7 days is not said")
        << std::vector<AgedPaper>{{24 * 10, unfinished}, {24, 70}}
        << "2024年3月7日 12:00:00 · 成绩 70"
        << "1 张，平均 70";
    // 216 hours is 9 days, and 2024 has a 29 February, so the date is 28 February. The last paper
    // has no 7-day limit, while the week's figures do.
    QTest::newRow("handed in before the 7 days: last paper only")
        << std::vector<AgedPaper>{{24 * 9, 60}, {2, unfinished}}
        << "2024年2月28日 12:00:00 · 成绩 60"
        << "没有交卷，另有 1 张未交卷";
  }

  void familyRow() {
    QFETCH(std::vector<AgedPaper>, papers);
    QFETCH(QString, last);
    QFETCH(QString, week);
    const QDateTime noon(QDate(2024, 3, 8), QTime(12, 0));
    ChildRecords records;
    records.store.problem = StoreProblem::kNoStore;
    for (const AgedPaper& p : papers) {
      // Fractional hours work, cut to whole seconds.
      const QDateTime t = noon.addSecs(-static_cast<qint64>(p.hoursAgo * 3600));
      LogPaper paper;
      paper.when = LogTime::fromCivil(t.date().year(), t.date().month(), t.date().day(),
                                      t.time().hour(), t.time().minute(), t.time().second());
      paper.line = records.log.papers.size() * 5 + 1;
      paper.questionCount = 10;
      // Must come before the hand-in is added, since that stores papers.size() as the paper's
      // position counted from 1. With an unfinished paper between two others, the hand-ins carry 1
      // and 3.
      records.log.papers.push_back(paper);
      // as the log holds it: the hand-in block after its paper's
      if (!std::isnan(p.score))
        records.log.handIns.push_back(LogHandIn{p.score, 1, 0, records.log.papers.size()});
    }
    // So far the hand-ins sit only in the log's own list, so this has to run after the last one is
    // added and before familyFigures() reads the records.
    pairHandIns(records.log);
    // The same noon the ages were counted from, so hoursAgo is each paper's true age and the
    // result doesn't depend on the day the test runs.
    const auto now =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(noon.toMSecsSinceEpoch()));
    const QStringList texts = familyRowTexts(Child{"小明", "/x"}, familyFigures(records, now));
    // value() gives an empty string for a missing column, so a short list fails the comparison
    // instead of stopping the program.
    QCOMPARE(texts.value(kLastPaperColumn), last);
    QCOMPARE(texts.value(kWeekColumn), week);
  }
};

// The moc include below is needed because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestFigures)
#include "tst_figures.moc"
