// A stack of different papers in one print job, for a class or for a week: each paper on a page
// of its own under its number and date, then their keys in the same order under the same
// headings, so each key is found by the heading of its paper.
#pragma once

#include <QDate>
#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

#include "line_device.h"

struct StackedPaper {
  QStringList questions;
  QStringList answers;  // answers[i] belongs to questions[i]
  QString code;         // "纸-7K2Q" when it was kept for its marks to be entered; may be empty
};

// The heading of the number-th paper (from 1) of a stack printed on date: "第3张 · 2026-12-15",
// and " · 纸-7K2Q" after it when the paper has a code.
[[nodiscard]] QString stackHeading(int number, const QDate& date, const QString& code = {});

// The papers, each as the printed paper with its heading in the date line's place, then the keys.
void printPaperStack(LineDevice& device, const QFont& font, const std::vector<StackedPaper>& papers,
                     const QDate& date);
