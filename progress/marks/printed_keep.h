// Every paper the book prints for a child to work on paper (a stack's, a reprint, a 错题卷) is
// kept in the answer store beside the child's log, as printed, under a short code printed in its
// heading, so its marks can be entered later. 题目.txt stays the window's record alone.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <chrono>
#include <vector>

#include "paper_stack.h"

struct PaperToPrint {
  QString title;  // what it is printed as, e.g. "第3张 · 2027-01-05"
  QStringList questions;
  QStringList answers;  // answers[i] belongs to questions[i]
};

struct KeptPrint {
  QStringList codes;  // per paper, "纸-7K2Q"; all empty when nothing was kept
  QString problem;    // why they could not be kept, a Chinese clause; empty when they were
};

// Keeps the papers in the store of folder (none when folder is empty). Never throws: a paper
// that could not be kept is printed all the same, without a code.
[[nodiscard]] KeptPrint keepPrintedPapers(
    const QString& folder, const std::vector<PaperToPrint>& papers,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// A stack's papers kept under their titles (第3张 · day), each one's code set for its heading.
[[nodiscard]] KeptPrint keepStackPapers(const QString& folder, std::vector<StackedPaper>& papers,
                                        QDate day);

// After printing: throws, saying the papers were printed but their marks cannot be entered,
// when they could not be kept.
void reportUnkept(const KeptPrint& kept);
