/*
 * Turns a week's papers into seven day states, index 0 being the given Monday; which of two rules
 * applies depends on whether the task asks anything.
 */
#include "day_states.h"

WeekDayStates weekDayStates(const DailyTask& task, const std::vector<KeptPaper>& papers,
                            LocalDay monday, std::chrono::system_clock::time_point now) {
  WeekDayStates days;
  if (task.asksAnything()) {
    for (std::size_t d = 0; d < days.size(); ++d)
      days[d] = dayProgress(task, papers, monday + std::chrono::days{d}, now).state;
    return days;
  }
  days.fill(DayState::kNot);
  for (const KeptPaper& paper : papers) {
    // A paper from the Sunday before gives -1 and one from the following Monday gives 7; neither
    // may index the array.
    const auto offset = (localDay(paper.handedInAtMs) - monday).count();
    if (offset >= 0 && offset < 7) days[static_cast<std::size_t>(offset)] = DayState::kDone;
  }
  return days;
}
