// Whether each day of a week did what the day asked: the one place the report learns it, so the
// child's daily task can answer here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kept_answers.h"
#include "local_day.h"

enum class DayState : std::uint8_t { kNoTask, kNot, kPartly, kDone };
using WeekDayStates = std::array<DayState, 7>;  // Monday first

// Until a child has a daily task, every day asks for practice and a day is done when a paper was
// handed in on it (its local calendar day).
[[nodiscard]] WeekDayStates weekDayStates(const std::vector<KeptPaper>& papers, LocalDay monday);
