// What a parent asks of a child's day: some new papers and/or the due mistakes reviewed, or one
// 每日练习 paper, on chosen weekdays. Plain C++; the file 每日任务.ini keeps it, the picker and the
// progress book measure the child's papers against it.
#pragma once

#include <array>
#include <chrono>

struct DailyTask {
  int newPapers = 0;    // "N 张新题": ordinary papers (练习) handed in that day
  bool review = false;  // "复习到期的错题"
  bool daily = false;   // "每日练习": one 每日 paper
  std::array<bool, 7> weekdays{true, true, true, true, true, true, true};  // Monday first

  [[nodiscard]] bool asksAnything() const { return newPapers > 0 || review || daily; }
  [[nodiscard]] bool asksOn(std::chrono::weekday day) const {
    return asksAnything() && weekdays[day.iso_encoding() - 1];
  }
  friend bool operator==(const DailyTask&, const DailyTask&) = default;
};
