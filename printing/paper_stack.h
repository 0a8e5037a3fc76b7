// A stack of different papers in one print job, for a class or for a week: each paper a
// worksheet of its own under its number and date, then their keys in the same order under the
// same headings, so each key is found by the heading of its paper.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "line_device.h"
#include "worksheet.h"

struct StackedPaper {
  QStringList questions;
  QStringList answers;  // answers[i] belongs to questions[i]
};

// The heading of the number-th paper (from 1) of a stack printed on date: "第3张 · 2026-12-15".
[[nodiscard]] QString stackHeading(int number, const QDate& date);

struct StackPrint {
  QDate date;
  QString child;  // on each paper's name line; empty: left for the child to write
  WorksheetForm form = WorksheetForm::kRows;
};

// The papers' worksheets, then their keys, in one job.
void printPaperStack(LineDevice& device, const std::vector<StackedPaper>& papers,
                     const StackPrint& how);
