// Which kept paper of the answer store holds the answers of which paper of the log. They are
// linked by the date line; papers drawn within the same second are told apart by their
// questions, and then by the order they were drawn in.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "answer_store.h"
#include "kept_answers.h"
#include "log_reader.h"

// For each kept paper, the paper of the log it was drawn as, or -1.
[[nodiscard]] std::vector<int> logPapersOf(const LogContents& log,
                                           const std::vector<KeptPaper>& kept);

// For each of log.handIns, the paper of the log the store kept it with, or -1: a kept paper
// takes the first hand-in after its paper's block that says its score and time.
[[nodiscard]] std::vector<int> keptHandIns(const LogContents& log,
                                           const std::vector<KeptPaper>& kept);

// For each paper of the log, the index in `kept` of its first kept hand-in (the one the table's
// score is), or -1: not handed in, handed in before the store, or not kept.
[[nodiscard]] std::vector<int> matchKeptPapers(const LogContents& log,
                                               const std::vector<KeptPaper>& kept);

// 答题记录.sqlite in the folder of the log (or in the folder itself, when a folder is named).
[[nodiscard]] QString answerStoreBeside(const QString& logOrFolder);

// What the answer store adds to a paper of the log: its wrong answers, and the digits of the right
// answers written in their places per minute of the time used.
struct KeptFigures {
  int wrong = 0;
  std::optional<double> digitsPerMinute;
  bool review = false;   // a review paper 错题复习, due mistakes first
  bool daily = false;    // a daily paper 每日练习
  bool onPaper = false;  // worked on a printed paper, its marks entered (纸上)
};
[[nodiscard]] KeptFigures keptFigures(const KeptPaper& paper);

// The answer store beside a log, matched to the log's papers.
struct KeptDetails {
  StoreContents store;
  // Per paper of the log: its kept paper, or -1; from store.papers.size() on, those of
  // store.setAside.
  std::vector<int> match;
  std::vector<std::optional<KeptFigures>> figures;  // per paper of the log

  // The kept paper of a paper of the log, or nullptr.
  [[nodiscard]] const KeptPaper* paperOf(int logPaper) const;
  [[nodiscard]] const KeptFigures* figuresOf(int logPaper) const;
};
// The papers entered from paper, which no log holds, are added behind the log's papers
// (appendOffLogPaper) with their kept papers, so the table, the chart and every count take them.
// Also gives the log's hand-ins to their papers as the store pairs them (pairHandIns), and marks
// the log's papers the parent set aside (LogPaper::setAside): where a child's papers are loaded,
// with the store's marks, so whatever shows or counts them sees which ones not to count.
[[nodiscard]] KeptDetails keptDetails(LogContents& log, StoreContents store);
