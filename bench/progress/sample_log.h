// A large exercise log as 算灵宝 writes it, for the load benches.
#pragma once

#include <iconv.h>

#include <fstream>
#include <string>

#include "generator.h"
#include "log_reader.h"

namespace sample_log {

constexpr int kQuestions = 40;

inline std::string toGbk(const std::string& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t outLeft = out.size();
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// A log as 算灵宝 writes it: real generated questions of two and three steps, most papers handed
// in, dates a few hours apart.
inline void makeLog(const std::string& path, int papers) {
  ExerciseSettings s;
  s.mulEnabled = s.divEnabled = true;
  RandomSource& random = clockSeededSource();
  std::string utf8;
  std::int64_t when = civilSeconds(2020, 1, 1, 8, 0, 0);
  std::ofstream out(path, std::ios::binary);
  for (int p = 0; p < papers; ++p) {
    s.stepCount = 2 + p % 2;
    utf8 = logDateText(when) + "\r\n";
    for (int q = 0; q < kQuestions; ++q) utf8 += drawQuestion(s, random).questionText + "\r\n";
    utf8 += "\r\n";
    if (p % 7 != 0) {
      utf8 += "成绩:" + std::to_string(60 + p % 41) + "\r\n用时:" + std::to_string(3 + p % 9) +
              "分" + std::to_string(p % 60) + "秒\r\n\r\n";
    }
    out << toGbk(utf8);
    when += 3 * 3600 + p % 1000;
  }
}

}  // namespace sample_log
