// What the 全家 page says about each child, from the child's own 题目.txt and 答题记录.sqlite:
// the last paper, the last 7 days, the mistakes due today and what was learned lately.
#pragma once

#include <QString>
#include <chrono>
#include <cstddef>
#include <optional>

#include "children_list.h"

struct FamilyFigures {
  QString lastPaper;  // "2024年3月8日 14:05:09 · 成绩 90", empty when the log holds no paper
  int papersThisWeek = 0;                   // drawn in the last 7 days
  std::optional<double> meanScoreThisWeek;  // of those handed in
  std::size_t mistakesDue = 0;
  std::size_t learnedThisMonth = 0;  // mistakes learned in the last 30 days, today included
  QString problem;                   // the folder, the log or the answers could not be read
};

[[nodiscard]] FamilyFigures familyFigures(const Child& child,
                                          std::chrono::system_clock::time_point now);
