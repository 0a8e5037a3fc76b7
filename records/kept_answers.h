// A handed-in paper as the answer store 答题记录.sqlite keeps it: what was asked, what the child
// typed and when. Plain C++; the store writes and reads these, the mistake book and the fluency
// figures are computed from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "generator.h"

// How the paper was put together: from the settings alone, with due mistakes first, or as the
// daily paper 每日练习 (due mistakes, then facts to rehearse, then fresh questions).
enum class PaperMode : std::uint8_t { kOrdinary = 0, kReview = 1, kDaily = 2 };

struct KeptAnswer {
  int position = 0;      // row 1..40
  std::string question;  // UTF-8 as shown, e.g. "7×8＝"
  std::string answer;    // the right answer text, e.g. "56", "3……2", "＞"
  std::string typed;     // exactly as typed; empty when the row was left empty
  bool right = false;    // as the marks say: answerRight(form, answer, typed)
  // The question's form; question and answer are its texts as shown (question_form.h). Papers
  // kept before forms existed are all 求得数.
  QuestionForm form = QuestionForm::kResult;
  // Milliseconds (monotonic clock) to the row's first and last edit from when the child began
  // the paper's first answer (in papers kept by older versions, from the paper's start); empty for
  // a row the child never touched.
  std::optional<std::int64_t> firstKeyMs;
  std::optional<std::int64_t> lastKeyMs;
};

struct KeptPaper {
  std::int64_t id = 0;   // the store's number of the paper; 0 before it is kept
  std::string dateLine;  // the paper's date line in 题目.txt, e.g. "2024年3月8日 09:05:07"
  std::int64_t drawnAtMs = 0;     // "出题", system clock, ms since 1970-01-01 UTC
  std::int64_t handedInAtMs = 0;  // "交卷", likewise
  // The settings the paper was drawn with; questionCount is the number of questions drawn. Until
  // a paper's own are put in, nothing is chosen.
  ExerciseSettings settings{.questionCount = 0,
                            .stepCount = 1,
                            .addEnabled = false,
                            .subEnabled = false,
                            .mulEnabled = false,
                            .divEnabled = false,
                            .addLimit = {},
                            .subLimit = {},
                            .mulLimit = {},
                            .divLimit = {},
                            .allowNegative = false};
  PaperMode mode = PaperMode::kOrdinary;
  // The hand-in as the window showed it and the log keeps it.
  std::string score;  // e.g. "93.33"
  int minutes = 0;    // the clock's minutes and seconds at the hand-in
  int seconds = 0;
  std::vector<KeptAnswer> answers;  // by position
};
