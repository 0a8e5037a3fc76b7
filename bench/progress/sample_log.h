// A large exercise log as 算灵宝 writes it, for the load benches.
#pragma once

#include <fstream>
#include <string>

#include "exercise_log.h"
#include "generator.h"

namespace sample_log {

constexpr int kQuestions = 40;

// A log as 算灵宝 writes it: real generated questions of two and three steps, most papers handed
// in, dates a few hours apart.
inline void makeLog(const std::string& path, int papers) {
  ExerciseSettings s;
  s.mulEnabled = s.divEnabled = true;
  RandomSource& random = clockSeededSource();
  std::string utf8;
  std::int64_t when = LogTime::fromCivil(2020, 1, 1, 8, 0, 0).wallSeconds();
  std::ofstream out(path, std::ios::binary);
  for (int p = 0; p < papers; ++p) {
    s.stepCount = 2 + p % 2;
    utf8 = LogTime(when).text() + "\r\n";
    for (int q = 0; q < kQuestions; ++q) utf8 += drawQuestion(s, random).questionText + "\r\n";
    utf8 += "\r\n";
    if (p % 7 != 0) {
      utf8 += logScoreLine(std::to_string(60 + p % 41)) + "\r\n" +
              logTimeLine(std::to_string(3 + p % 9), std::to_string(p % 60)) + "\r\n\r\n";
    }
    out << toGbk(utf8);
    when += 3 * 3600 + p % 1000;
  }
}

}  // namespace sample_log
