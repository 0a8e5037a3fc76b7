// How a child's day went against the parent's task (DailyTask), from the papers kept that local
// day; for the picker's line, the window's "done" and the family's strip of days.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "daily_task.h"
#include "kept_answers.h"
#include "local_day.h"

enum class DayState {
  kNoTask,  // nothing asked that weekday
  kNot,     // asked, and no paper handed in that day
  kPartly,  // papers handed in, not all the task asks
  kDone,
};

struct DayProgress {
  DayState state = DayState::kNoTask;
  int newPapers = 0;            // 练习 papers handed in that day
  int reviewPapers = 0;         // 复习
  int dailyPapers = 0;          // 每日
  std::size_t mistakesDue = 0;  // due at the day's end, or now for today
};

// The day `day` as its papers say, measured at `now` (for today, the day so far).
//
// Done means, for each part the task asks, from the papers handed in on that local day:
//   N 张新题        at least N ordinary papers (类型 练习);
//   复习到期的错题  a review paper (复习) handed in, or no mistake due by the day's end (for
//                  today: now), so a day with nothing to review asks nothing of this part;
//   每日练习        a 每日练习 paper (类型 每日).
// Partly: not done, but some paper was handed in. Not: nothing handed in. A weekday the task
// does not name, or no task at all, is no task.
[[nodiscard]] DayProgress dayProgress(const DailyTask& task, const std::vector<KeptPaper>& papers,
                                      LocalDay day, std::chrono::system_clock::time_point now);

// The `count` days up to today, the oldest first.
[[nodiscard]] std::vector<DayState> lastDays(const DailyTask& task,
                                             const std::vector<KeptPaper>& papers,
                                             std::chrono::system_clock::time_point now,
                                             int count = 7);
// The days done from the first of this month up to today.
[[nodiscard]] int daysDoneThisMonth(const DailyTask& task, const std::vector<KeptPaper>& papers,
                                    std::chrono::system_clock::time_point now);
