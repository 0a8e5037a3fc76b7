// Whether each day of a week did what the day asked: the one place the report learns it. With a
// daily task (每日任务.ini) a day is judged as the picker and the family strip judge it
// (dayProgress); a child without one is asked to practise every day, and a day is done when a
// paper was handed in on it.
#pragma once

#include <array>
#include <chrono>
#include <vector>

#include "daily_task.h"
#include "day_task.h"
#include "kept_answers.h"
#include "local_day.h"

using WeekDayStates = std::array<DayState, 7>;  // Monday first

[[nodiscard]] WeekDayStates weekDayStates(const DailyTask& task,
                                          const std::vector<KeptPaper>& papers, LocalDay monday,
                                          std::chrono::system_clock::time_point now);
