#include "weekly_figures.h"

#include <algorithm>
#include <ctime>
#include <numeric>

#include "fact_map_tab.h"
#include "fluency.h"
#include "kept_match.h"
#include "layout_texts.h"
#include "mistake_book.h"
#include "paper_texts.h"

namespace {

using std::chrono::days;

const QString kNextFacts = QStringLiteral("下周多练%1，特别是 %2。");
const QString kFactJoin = QStringLiteral("、");
const QString kFactLastJoin = QStringLiteral(" 和 ");
const QString kNextDue = QStringLiteral("下周先把到期的 %1 道错题复习完，再做新题。");
const QString kNextStart = QStringLiteral("这周没有交卷：下周做 3 到 4 天，每天十分钟就好。");
const QString kNextMore =
    QStringLiteral("做过的题又对又快：下周可以放大数的范围，或者加一种运算。");
constexpr std::size_t kFactsNamed = 3;

std::int64_t msOf(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

LocalDay dayOfLogPaper(const LogPaper& paper) {
  constexpr std::int64_t kDay = 86400;
  std::int64_t s = paper.when.wallSeconds();
  const std::int64_t d = s >= 0 ? s / kDay : -((-s + kDay - 1) / kDay);
  return LocalDay{days{d}};
}

// All digits correct over all the minutes of the papers handed in from `first` to `last`.
std::optional<double> digitsPerMinute(const std::vector<KeptPaper>& papers, LocalDay first,
                                      LocalDay last) {
  double digits = 0;
  double seconds = 0;
  for (const KeptPaper& p : papers) {
    const LocalDay day = localDay(p.handedInAtMs);
    if (day < first || day > last) continue;
    const std::optional<double> perMinute = digitsCorrectPerMinute(p);
    if (!perMinute) continue;  // handed in at 0 seconds: no minutes to count
    const double s = p.minutes * 60.0 + p.seconds;
    digits += *perMinute * s / 60.0;
    seconds += s;
  }
  if (seconds <= 0) return std::nullopt;
  return digits * 60.0 / seconds;
}

// Wrong first, then slow; of each, the ones missed most, then in the table's order.
std::vector<FactCellRef> worst(const FactTable& table, FactState state) {
  std::vector<FactCellRef> found;
  for (int r = 0; r < table.size; ++r)
    for (int c = 0; c < table.size; ++c)
      if (table.cell(r, c).state == state) found.push_back({table.operation, r, c});
  std::stable_sort(found.begin(), found.end(),
                   [&table](const FactCellRef& a, const FactCellRef& b) {
                     const FactCell& x = table.cell(a.row, a.column);
                     const FactCell& y = table.cell(b.row, b.column);
                     return x.answers - x.right > y.answers - y.right;
                   });
  return found;
}

// What to practise next, in this order:
// 1. facts still wrong or slow: the operation with the most of them (more wrong ones break a tie,
//    then ＋ before － before × before ÷), naming its first three, wrong ones before slow ones;
// 2. else mistakes due: review them first;
// 3. else no paper handed in this week: short practice on 3 to 4 days;
// 4. else everything done is right and quick: a wider range or another operation.
QString nextStep(const WeeklyFigures& f) {
  std::optional<std::size_t> chosen;
  for (std::size_t op = 0; op < kFactOperations; ++op) {
    const std::size_t count = f.wrong[op].size() + f.slow[op].size();
    if (count == 0) continue;
    if (!chosen) {
      chosen = op;
      continue;
    }
    const std::size_t best = f.wrong[*chosen].size() + f.slow[*chosen].size();
    if (count > best || (count == best && f.wrong[op].size() > f.wrong[*chosen].size()))
      chosen = op;
  }
  if (chosen) {
    std::vector<FactCellRef> facts = f.wrong[*chosen];
    facts.insert(facts.end(), f.slow[*chosen].begin(), f.slow[*chosen].end());
    facts.resize(std::min(facts.size(), kFactsNamed));
    QStringList named;
    for (const FactCellRef& ref : facts)
      named << FactMapTab::factText(ref.operation, ref.row, ref.column);
    QString list = named.takeLast();
    if (!named.isEmpty()) list = named.join(kFactJoin) + kFactLastJoin + list;
    return kNextFacts.arg(kOperationNames[*chosen], list);
  }
  if (f.due > 0) return kNextDue.arg(f.due);
  if (f.papers == 0) return kNextStart;
  return kNextMore;
}

}  // namespace

LocalDay mondayOf(LocalDay day) {
  const std::chrono::weekday weekday{day};
  return day - days{(weekday.c_encoding() + 6) % 7};
}

std::chrono::system_clock::time_point startOfDay(LocalDay day) {
  const std::chrono::year_month_day ymd{day};
  std::tm tm{};
  tm.tm_year = static_cast<int>(ymd.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

WeeklyFigures weeklyFigures(const LogContents& log, const std::vector<KeptPaper>& papers,
                            LocalDay inWeek, std::chrono::system_clock::time_point now,
                            const WeekDayStates& dayStates) {
  WeeklyFigures f;
  f.monday = mondayOf(inWeek);
  const LocalDay sunday = f.monday + days{6};
  f.days = dayStates;
  // The week as it stood at its end: later answers are not yet known to it.
  const auto end = std::min(now, startOfDay(sunday + days{1}) - std::chrono::milliseconds{1});
  f.daysToCome = static_cast<int>(std::clamp<long>((sunday - localDay(end)).count(), 0, 7));
  for (std::size_t d = 0; d < 7 - static_cast<std::size_t>(f.daysToCome); ++d) {
    if (f.days[d] != DayState::kNoTask) ++f.daysWithTask;
    if (f.days[d] == DayState::kDone) ++f.daysDone;
    if (f.days[d] == DayState::kPartly) ++f.daysPartly;
  }

  double scores = 0;
  for (const LogPaper& paper : log.papers) {
    if (paper.setAside) continue;
    const LocalDay day = dayOfLogPaper(paper);
    if (day < f.monday || day > sunday) continue;
    if (const std::optional<double> score = firstScore(paper)) {
      scores += *score;
      ++f.papers;
    } else {
      ++f.unfinished;
    }
  }
  if (f.papers > 0) f.meanScore = scores / f.papers;

  f.digitsPerMinute = digitsPerMinute(papers, f.monday, sunday);
  f.digitsPerMinuteBefore = digitsPerMinute(papers, f.monday - days{7}, f.monday - days{1});

  std::vector<KeptPaper> upToEnd;
  for (const KeptPaper& p : papers)
    if (p.handedInAtMs <= msOf(end)) upToEnd.push_back(p);
  const MistakeBook book = buildMistakeBook(upToEnd, end);
  f.due = book.dueCount;
  f.inBook = book.items.size();
  f.learned = static_cast<int>(std::count_if(
      book.learned.begin(), book.learned.end(), [&f, sunday](const MistakeItem& item) {
        return item.learnedOn && *item.learnedOn >= f.monday && *item.learnedOn <= sunday;
      }));
  f.facts = buildFactMap(upToEnd, end);
  for (std::size_t op = 0; op < kFactOperations; ++op) {
    f.wrong[op] = worst(f.facts.tables[op], FactState::kWrongRecently);
    f.slow[op] = worst(f.facts.tables[op], FactState::kRightSlow);
  }
  f.next = nextStep(f);
  return f;
}
