#include "answer_seconds.h"

#include <algorithm>
#include <cstddef>

std::vector<std::optional<double>> secondsPerAnswer(const KeptPaper& paper) {
  const std::vector<KeptAnswer>& answers = paper.answers;
  std::vector<std::size_t> typed;
  for (std::size_t i = 0; i < answers.size(); ++i)
    if (answers[i].lastKeyMs) typed.push_back(i);
  // The order the child finished them in; rows finished at the same millisecond keep row order.
  std::stable_sort(typed.begin(), typed.end(), [&](std::size_t a, std::size_t b) {
    return *answers[a].lastKeyMs < *answers[b].lastKeyMs;
  });

  std::vector<std::optional<double>> seconds(answers.size());
  std::int64_t before = 0;  // the paper's start
  for (std::size_t i : typed) {
    const std::int64_t last = *answers[i].lastKeyMs;
    seconds[i] = static_cast<double>(last - before) / 1000.0;
    before = last;
  }
  return seconds;
}
