#include "day_states.h"

WeekDayStates weekDayStates(const std::vector<KeptPaper>& papers, LocalDay monday) {
  WeekDayStates days;
  days.fill(DayState::kNot);
  for (const KeptPaper& paper : papers) {
    const auto offset = (localDay(paper.handedInAtMs) - monday).count();
    if (offset >= 0 && offset < 7) days[static_cast<std::size_t>(offset)] = DayState::kDone;
  }
  return days;
}
