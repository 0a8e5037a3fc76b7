// A daily paper 每日练习, made from what the child needs: the due mistakes of the mistake book
// first, then the facts the fact map shows as wrong recently or slow, each among known facts
// (right and not slow recently), then fresh questions from the settings. Incremental rehearsal:
// one unknown fact in a block of seven, three known on either side of it, so every unknown comes
// among six known ones. Only facts the settings could draw are asked: one-step papers, an
// operation ticked, the operands within its limit, the paper options kept.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "fact_map.h"
#include "generator.h"
#include "kept_answers.h"

inline constexpr std::size_t kKnownPerUnknown = 6;

// The rows of a daily paper drawn from the records, in the order they are asked; the paper's
// other rows are fresh.
struct DailyPlan {
  std::vector<Question> questions;  // due mistakes, then the rehearsal blocks
  std::size_t due = 0;
  std::size_t unknown = 0;  // facts wrong recently or slow
  std::size_t known = 0;    // known facts around them
};

// The fact of a cell as the settings would draw it ("13－5＝" for the － cell 8, 5), or nothing
// when they never draw it.
[[nodiscard]] std::optional<Question> factQuestion(const FactCellRef& cell,
                                                   const ExerciseSettings& settings);

// At most settings.questionCount rows. Unknown facts come wrong-recently first, then slow, the
// latest answered first; known ones longest unpractised first, none twice on a paper. Without
// six known facts to stand around an unknown one, the paper asks no fact.
[[nodiscard]] DailyPlan planDailyPaper(const std::vector<KeptPaper>& papers,
                                       const ExerciseSettings& settings,
                                       std::chrono::system_clock::time_point now);

// The whole paper of settings.questionCount rows: the plan, then fresh questions (with 不出重复题
// none of them repeats another or a planned one).
[[nodiscard]] std::vector<Question> composeDailyPaper(const std::vector<KeptPaper>& papers,
                                                      const ExerciseSettings& settings,
                                                      std::chrono::system_clock::time_point now,
                                                      RandomSource& random);
