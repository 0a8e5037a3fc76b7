// Kept papers as a family makes them over two years, for the benches of what is computed from the
// answers: the same kinds of paper and the same share of right, wrong and empty answers, so their
// figures compare.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "generator.h"
#include "kept_answers.h"
#include "random_source.h"

namespace kept_papers {

constexpr int kAnswers = 40;

// Table drills (＋ － within 11, × ÷ within 10) and harder two-step papers within 100, one drawn
// by a roll of the source.
inline const ExerciseSettings& anyKind(RandomSource& random) {
  static const std::vector<ExerciseSettings> kinds = [] {
    std::vector<ExerciseSettings> k(5);
    k[0].addLimit = k[0].subLimit = "11";
    k[1].mulEnabled = true, k[1].addEnabled = k[1].subEnabled = false;
    k[1].mulLimit = "10";
    k[2].divEnabled = true, k[2].addEnabled = k[2].subEnabled = false;
    k[2].divLimit = "10";
    k[3].stepCount = 2, k[3].mulEnabled = k[3].divEnabled = true;
    k[4].addLimit = k[4].subLimit = "20";
    return k;
  }();
  return kinds[static_cast<std::size_t>(random.rnd(static_cast<std::int64_t>(kinds.size())))];
}

// Two years ago, in ms since 1970: the first paper's hand-in.
inline std::int64_t twoYearsAgoMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             (std::chrono::system_clock::now() - std::chrono::days{730}).time_since_epoch())
      .count();
}

// Paper p of n handed in, the n spread evenly over two years from the start: fourteen a day at
// 10,000.
inline std::int64_t handedInAtMs(std::int64_t startMs, int p, int papers) {
  return startMs + std::int64_t{p} * 730 * 86'400'000 / papers;
}

// The answer to q in a row, by a roll of the source: four in five right, the rest "0" or empty.
// The key times are the caller's.
inline KeptAnswer rolledAnswer(int position, const Question& q, RandomSource& random) {
  KeptAnswer a;
  a.position = position;
  a.question = q.questionText;
  a.answer = q.answerText;
  const std::int64_t roll = random.rnd(10);
  a.typed = roll < 8 ? q.answerText : roll == 8 ? "0" : "";
  a.right = a.typed == a.answer;
  return a;
}

}  // namespace kept_papers
