#include "fluency.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Parts {
  std::string_view whole, fraction;
};

Parts split(std::string_view text) {
  const auto point = text.find('.');
  if (point == std::string_view::npos) return {text, {}};
  return {text.substr(0, point), text.substr(point + 1)};
}

}  // namespace

int digitsCorrect(std::string_view typed, std::string_view answer) {
  const Parts t = split(typed), a = split(answer);
  int count = 0;
  // Whole parts from the right: the units line up whatever the lengths.
  for (std::size_t i = 1; i <= std::min(t.whole.size(), a.whole.size()); ++i) {
    const char c = a.whole[a.whole.size() - i];
    if (isDigit(c) && t.whole[t.whole.size() - i] == c) ++count;
  }
  // Decimals from the point: tenths with tenths.
  for (std::size_t i = 0; i < std::min(t.fraction.size(), a.fraction.size()); ++i)
    if (isDigit(a.fraction[i]) && t.fraction[i] == a.fraction[i]) ++count;
  return count;
}

std::optional<double> digitsCorrectPerMinute(const KeptPaper& paper) {
  const int seconds = paper.minutes * 60 + paper.seconds;
  if (seconds <= 0) return std::nullopt;
  const int digits = std::accumulate(
      paper.answers.begin(), paper.answers.end(), 0,
      [](int sum, const KeptAnswer& a) { return sum + digitsCorrect(a.typed, a.answer); });
  return digits * 60.0 / seconds;
}

std::vector<std::optional<double>> secondsPerAnswer(const KeptPaper& paper) {
  const auto& answers = paper.answers;
  std::vector<std::size_t> touched;
  for (std::size_t i = 0; i < answers.size(); ++i)
    if (answers[i].lastKeyMs) touched.push_back(i);
  // In the order the answers were finished; rows finished at the same moment by row order.
  std::stable_sort(touched.begin(), touched.end(), [&](std::size_t x, std::size_t y) {
    return *answers[x].lastKeyMs < *answers[y].lastKeyMs;
  });
  std::vector<std::optional<double>> seconds(answers.size());
  std::int64_t previous = 0;
  for (const std::size_t i : touched) {
    const std::int64_t last = *answers[i].lastKeyMs;
    // The first answer typed in the row the cursor waited in at 出题 is timed from its own first
    // key (0): how long the child thought before that key is not known, so neither is its time.
    // Counting only its typing would make it the fastest answer of every paper.
    const bool startedAtItsFirstKey = i == touched.front() && answers[i].firstKeyMs == 0;
    if (!startedAtItsFirstKey) seconds[i] = static_cast<double>(last - previous) / 1000.0;
    previous = last;
  }
  return seconds;
}
