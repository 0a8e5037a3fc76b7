// What the weekly report 每周报告 says of one child's week, Monday to Sunday: worked out from the
// log and the kept answers as the book works out its own figures, with no drawing, so the page
// and the book cannot disagree.
#pragma once

#include <QString>
#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "day_states.h"
#include "fact_map.h"
#include "kept_answers.h"
#include "local_day.h"
#include "log_reader.h"

// The Monday of the week holding the day.
[[nodiscard]] LocalDay mondayOf(LocalDay day);

struct WeeklyFigures {
  LocalDay monday{};
  WeekDayStates days{};
  int daysDone = 0;
  int daysPartly = 0;
  int daysWithTask = 0;
  int daysToCome = 0;  // the last days of this week, not yet here: not counted either way
  int papers = 0;      // handed in, of the log's papers drawn this week (set-aside ones left out)
  int unfinished = 0;  // drawn this week and never handed in
  std::optional<double> meanScore;
  // All digits correct over all minutes of the week's kept papers, and of the week before.
  std::optional<double> digitsPerMinute;
  std::optional<double> digitsPerMinuteBefore;
  int learned = 0;         // mistakes learned on a day of this week
  std::size_t due = 0;     // due at the week's end (today, for this week)
  std::size_t inBook = 0;  // still in the mistake book then, due or not
  FactMap facts;           // as it stood at the week's end
  // Per operation, the facts still wrong recently and right but slow, the ones to work on first.
  std::array<std::vector<FactCellRef>, kFactOperations> wrong;
  std::array<std::vector<FactCellRef>, kFactOperations> slow;
  QString next;  // one sentence: what to practise next
};

// log: its papers marked as set aside as the book marks them; papers: the store's (set-aside ones
// already apart). Everything after the week's end (or after `now`, for this week) is left out.
[[nodiscard]] WeeklyFigures weeklyFigures(const LogContents& log,
                                          const std::vector<KeptPaper>& papers, LocalDay inWeek,
                                          std::chrono::system_clock::time_point now,
                                          const WeekDayStates& days);

// The first moment of a local calendar day.
[[nodiscard]] std::chrono::system_clock::time_point startOfDay(LocalDay day);
