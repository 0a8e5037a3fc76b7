/*
 * Judges a local day by counting the papers handed in on it and, if the task asks for review,
 * rebuilding the mistake book as of that day's end. dayProgress does the work for one day;
 * lastDays and daysDoneThisMonth call it day by day. Past days are measured against the task
 * passed in, so a changed task can change their result too.
 */
#include "day_task.h"

#include <algorithm>
#include <ctime>

#include "mistake_book.h"

namespace {

// The first moment of the local day after `day`, daylight saving included.
std::chrono::system_clock::time_point dayEnd(LocalDay day) {
  // Going through the day count carries month and year ends: 31 January gives 1 February, so
  // tm_mon is 1 and tm_mday is 1.
  const std::chrono::year_month_day next{day + std::chrono::days{1}};
  std::tm tm{};
  tm.tm_year = static_cast<int>(next.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(next.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(next.day()));
  // A negative value makes mktime work out whether daylight saving applies at that midnight.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

std::int64_t msOf(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

DayProgress dayProgress(const DailyTask& task, const std::vector<KeptPaper>& papers, LocalDay day,
                        std::chrono::system_clock::time_point now) {
  DayProgress p;
  for (const KeptPaper& paper : papers) {
    if (localDay(paper.handedInAtMs) != day) continue;
    switch (paper.mode) {
      case PaperMode::kOrdinary:
      case PaperMode::kOnPaper:  // a printed paper of fresh questions, counted on the day entered
        ++p.newPapers;
        break;
      case PaperMode::kReview:
        ++p.reviewPapers;
        break;
      case PaperMode::kDaily:
        ++p.dailyPapers;
        break;
    }
  }
  if (task.review) {
    // The book as it stood then: only the papers handed in before the moment counted.
    const auto moment = std::min(now, dayEnd(day) - std::chrono::milliseconds{1});
    const std::int64_t ms = msOf(moment);
    std::vector<KeptPaper> before;
    std::copy_if(papers.begin(), papers.end(), std::back_inserter(before),
                 [ms](const KeptPaper& paper) { return paper.handedInAtMs <= ms; });
    p.mistakesDue = buildMistakeBook(before, moment).dueCount;
  }
  // Returns only after the counting, so a day without a task still reports its papers and keeps
  // the state kNoTask.
  if (!task.asksOn(std::chrono::weekday{day})) return p;
  // A part not asked passes by itself, so a task of review alone is done without any paper when
  // nothing is due. Two new papers asked and handed in, with three mistakes due and no review
  // paper, give kPartly.
  const bool done = p.newPapers >= task.newPapers &&
                    (!task.review || p.reviewPapers > 0 || p.mistakesDue == 0) &&
                    (!task.daily || p.dailyPapers > 0);
  // Counts papers of every kind, even one the task does not ask for.
  const bool any = p.newPapers + p.reviewPapers + p.dailyPapers > 0;
  p.state = done ? DayState::kDone : any ? DayState::kPartly : DayState::kNot;
  return p;
}

std::vector<DayState> lastDays(const DailyTask& task, const std::vector<KeptPaper>& papers,
                               std::chrono::system_clock::time_point now, int count) {
  const LocalDay today = localDay(now);
  std::vector<DayState> days;
  // Runs down to 0, so today comes last; a count of 0 or less gives an empty list.
  for (int back = count - 1; back >= 0; --back)
    days.push_back(dayProgress(task, papers, today - std::chrono::days{back}, now).state);
  return days;
}

int daysDoneThisMonth(const DailyTask& task, const std::vector<KeptPaper>& papers,
                      std::chrono::system_clock::time_point now) {
  const LocalDay today = localDay(now);
  const std::chrono::year_month_day ymd{today};
  const LocalDay first{ymd.year() / ymd.month() / std::chrono::day{1}};
  int done = 0;
  for (LocalDay d = first; d <= today; d += std::chrono::days{1})
    if (dayProgress(task, papers, d, now).state == DayState::kDone) ++done;
  return done;
}
