// Entering a printed paper's marks, for 录入纸上的成绩… and for --enter-marks: the same checks
// and the same Chinese sentences in both. Each throws std::runtime_error with the sentence.
#pragma once

#include <QString>
#include <chrono>
#include <vector>

#include "answer_store.h"

// The printed papers of the folder's store, all of them, in the order printed.
[[nodiscard]] std::vector<PrintedPaper> printedPapersIn(const QString& folder);

// The printed paper of a typed code ("纸-7K2Q", "7k2q"); throws when the code is no code or the
// folder's store has no such paper.
[[nodiscard]] PrintedPaper findPrintedPaper(const QString& folder, const QString& typedCode);

// "3,7,12" (，、 and spaces as well) as positions of a paper of `count` questions; empty: all
// right. Throws naming what is not a question's number.
[[nodiscard]] std::vector<int> wrongPositions(const QString& text, int count);

// The marks kept as a paper of type 纸上; returns what is said after it, e.g.
// "纸-7K2Q 已录入：10 道题错了 2 道，成绩 80。". Refuses a paper entered already, naming the day.
QString enterPaperMarks(const QString& folder, const PrintedPaper& paper, const PaperMarks& marks,
                        std::chrono::system_clock::time_point now);
QString correctPaperMarks(const QString& folder, const PrintedPaper& paper,
                          const PaperMarks& marks);
QString withdrawPaperMarks(const QString& folder, const PrintedPaper& paper);

// The kept paper holding an entered paper's marks, from the folder's store; none when it is gone.
[[nodiscard]] std::optional<KeptPaper> enteredMarksOf(const QString& folder,
                                                      const PrintedPaper& paper);
// The day a moment falls on, as the book writes days: "2027年1月5日".
[[nodiscard]] QString dayOf(std::int64_t ms);
