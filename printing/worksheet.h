// Printed papers a child works with a pencil: a heading with lines for the name, the day, the
// time and the score, then the questions in large type with room for each answer, in two to
// four columns (a paper of 40 on one A4 page), or laid out as 竖式. The key is the same sheet
// with the answers (and the 竖式's working) filled in, so it lies over its paper.
#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

#include "sheet.h"

struct WorksheetHeading {
  QString title;  // "第3张 · 2026-12-15", "错题复习 · 2026-12-29"
  QString child;  // written on the name's line when known
  QString code;   // printed at the right of the title when the paper is kept by one; empty: none
};

struct WorksheetPaper {
  WorksheetHeading heading;
  QStringList questions;
  QStringList answers;  // answers[i] belongs to questions[i]
};

enum class WorksheetForm { kRows, kVertical };

// Each paper from a page of its own; the key's title ends in "答案".
[[nodiscard]] std::vector<Sheet> worksheetSheets(const std::vector<WorksheetPaper>& papers,
                                                 WorksheetForm form, bool key, QSizeF areaMm);

// Texts of the heading, for the tests that read a printout back.
inline constexpr const char* kNameLabel = "姓名";
inline constexpr const char* kDayLabel = "日期";
inline constexpr const char* kTimeLabel = "用时";
inline constexpr const char* kScoreLabel = "得分";
inline constexpr const char* kKeySuffix = "　答案";
