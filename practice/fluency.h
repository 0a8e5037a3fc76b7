// Fluency: how many digits of the right answers the child wrote, per minute, and how long each
// answer took. Pure functions of a kept paper.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "kept_answers.h"

// The digits of the right answer that the child wrote in the same place: whole parts compared
// from the right (units with units, tens with tens), decimals from the point on. 13＋18＝
// answered "21" scores 1 (the tens), "31" scores 2; an empty answer scores 0.
[[nodiscard]] int digitsCorrect(std::string_view typed, std::string_view answer);

// digitsCorrect summed over the paper, per minute of the time its clock showed at the hand-in;
// none for a paper handed in at 0 seconds.
[[nodiscard]] std::optional<double> digitsCorrectPerMinute(const KeptPaper& paper);

// Seconds each answer took, in the paper's row order: from the last edit of the answer edited
// last before it (or from the paper's start for the first) to its own last edit. None for a row
// the child never touched.
[[nodiscard]] std::vector<std::optional<double>> secondsPerAnswer(const KeptPaper& paper);
