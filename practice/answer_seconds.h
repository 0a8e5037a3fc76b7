// How long each answer of a paper took: from the last keystroke of the answer typed before it in
// time, or from the paper's start for the first one typed.
#pragma once

#include <optional>
#include <vector>

#include "kept_answers.h"

// One entry per paper.answers, in the same order; empty for a row the child never touched.
[[nodiscard]] std::vector<std::optional<double>> secondsPerAnswer(const KeptPaper& paper);
