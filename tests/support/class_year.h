// Papers of one-step facts as a pupil of a class hands them in, for the class book's tests and
// bench: ＋ within 10 and × of 2–9, some answers wrong, some left empty in the middle and some
// papers handed in early (their last rows never reached), key times rising through each paper.
// The same seed gives the same papers.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kept_answers.h"

inline constexpr std::int64_t kClassDayMs = 86'400'000;

// `papers` papers of `rows` rows, the last handed in at `lastMs`, one every `everyMs` before it.
inline std::vector<KeptPaper> classPapers(int papers, int rows, std::int64_t lastMs,
                                          std::int64_t everyMs, std::uint32_t seed,
                                          int wrongPercent) {
  std::mt19937 random(seed);
  auto draw = [&](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  std::vector<KeptPaper> out;
  for (int i = 0; i < papers; ++i) {
    KeptPaper p;
    p.handedInAtMs = lastMs - static_cast<std::int64_t>(papers - 1 - i) * everyMs;
    p.drawnAtMs = p.handedInAtMs - 300'000;
    p.dateLine = "第" + std::to_string(i + 1) + "张";
    p.settings.questionCount = rows;
    p.settings.addEnabled = true;
    p.settings.mulEnabled = true;
    p.settings.addLimit = "10";
    p.settings.mulLimit = "10";
    const bool early = draw(0, 4) == 0;  // handed in with its last rows never reached
    std::int64_t at = 0;
    int right = 0;
    for (int k = 1; k <= rows; ++k) {
      KeptAnswer a;
      a.position = k;
      int x = 0;
      int y = 0;
      if (draw(0, 1) == 0) {
        x = draw(0, 10);
        y = draw(0, 10 - x);
        a.question = std::to_string(x) + "＋" + std::to_string(y) + "＝";
        a.answer = std::to_string(x + y);
      } else {
        x = draw(2, 9);
        y = draw(2, 9);
        a.question = std::to_string(x) + "×" + std::to_string(y) + "＝";
        a.answer = std::to_string(x * y);
      }
      const bool reached = !(early && k > rows - 3);
      if (reached && draw(0, 29) != 0) {
        a.typed = draw(0, 99) < wrongPercent ? std::to_string(std::stoi(a.answer) + 1) : a.answer;
        a.firstKeyMs = at + (k == 1 ? 0 : draw(500, 4000));
        a.lastKeyMs = *a.firstKeyMs + draw(0, 1500);
        at = *a.lastKeyMs;
      }
      a.right = a.typed == a.answer;
      right += a.right ? 1 : 0;
      p.answers.push_back(a);
    }
    p.score = std::to_string(100 * right / rows);
    p.minutes = static_cast<int>(at / 60'000);
    p.seconds = static_cast<int>(at / 1000 % 60);
    out.push_back(std::move(p));
  }
  return out;
}
