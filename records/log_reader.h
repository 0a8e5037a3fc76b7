// The exercise log read back for the progress book: papers, their questions and hand-ins. Plain
// C++ and iconv, no Qt; the reader never writes the file.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "log_format.h"

struct LogHandIn {
  double score = 0;           // as logged, e.g. 93.33
  std::int32_t minutes = -1;  // -1: the time line is missing (the block was cut short)
  std::int32_t seconds = -1;
  std::uint64_t papersBefore = 0;  // paper blocks before it in the file
  [[nodiscard]] bool hasTime() const { return minutes >= 0; }
  [[nodiscard]] std::int64_t totalSeconds() const { return std::int64_t{minutes} * 60 + seconds; }
};

struct LogPaper {
  LogTime when;                  // the date line
  std::uint64_t line = 0;        // number of the date line in the file, from 1
  std::uint64_t textOffset = 0;  // where the questions lie in LogContents::compactQuestions
  std::uint32_t textSize = 0;    //
  std::uint32_t questionCount = 0;
  std::uint8_t steps = 0;          // most operators in one question
  std::uint8_t signs = 0;          // logSignBit of each sign that occurs
  bool complete = false;           // closed by its empty line
  std::vector<LogHandIn> handIns;  // in file order; none: not handed in
  // The parent set it aside (不算的试卷.txt); the reader never sets it, the store's marks do.
  bool setAside = false;
};

enum class LogProblem { kNone, kNotFound, kNoPermission, kFolder, kNotAFile, kReadError };

struct LogContents {
  std::vector<LogPaper> papers;  // in file order
  // Every hand-in that follows a paper, in file order; pairHandIns gives them to their papers.
  std::vector<LogHandIn> handIns;
  // The question lines of all papers, each a line of its own with the signs as single bytes (a
  // question of a form, which the generator reads, as its UTF-8 text behind a mark byte): a
  // 60 MB log keeps its questions in well under its own size.
  std::string compactQuestions;
  std::uint64_t lines = 0;         // lines read
  std::uint64_t skippedLines = 0;  // lines that fit no block, and hand-ins without a paper
  std::uint64_t bytesRead = 0;
  bool utf8 = false;       // the file was UTF-8, not GBK, and was read as UTF-8
  bool cancelled = false;  // reading stopped before the end on request
  LogProblem problem = LogProblem::kNone;
  int errorCode = 0;  // errno behind the problem

  // The question texts of one paper as the log shows them, e.g. "37＋52＝", "□＋5＝12".
  [[nodiscard]] std::vector<std::string> questionsOf(const LogPaper& paper) const;
};

struct LogReadOptions {
  // Called after each piece of the file with the bytes read so far and the file's size.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  const std::atomic<bool>* cancel = nullptr;  // set to stop early; what was read is kept
};

// Gives each paper its hand-ins (LogPaper::handIns). Several windows in one folder interleave
// their blocks, so a hand-in need not belong to the paper right before it. known: for each of
// log.handIns, its paper when known from elsewhere (the answer store), or -1. Any other hand-in
// goes, of the papers before it that its score and time fit (a score the question count can
// give; the date line plus the time used neither before the date line of the block before the
// hand-in nor after the one after it): to the same paper as the hand-in right before it, when it
// repeats that one word for word (交卷 pressed twice); else to the latest of them not handed in
// yet. None left (a paper cut short, the clock changed): to the paper right before it, as one
// window writes them. Where windows drew papers alike, the log cannot tell them apart and the
// latest open paper takes the hand-in.
void pairHandIns(LogContents& log, const std::vector<int>& known = {});

// Reads the whole blocks the file holds when it is opened: a block a writer is appending then is
// waited for, and a file that grows meanwhile is read to the size it had then. Never throws for
// anything the file holds; problems opening it are reported in LogContents::problem.
[[nodiscard]] LogContents readExerciseLog(const std::filesystem::path& file,
                                          const LogReadOptions& options = {});
