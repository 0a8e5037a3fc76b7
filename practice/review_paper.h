// A review paper 错题复习: the due items of the mistake book first, most overdue first, then
// fresh questions drawn from the settings as on any paper.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "generator.h"
#include "mistake_book.h"

// The due items as questions in the forms they were missed in, most overdue first, at most
// `count`.
[[nodiscard]] std::vector<Question> dueQuestions(const MistakeBook& book, std::size_t count);

// Hands out one review paper's rows in order, so "出题" can put each row in place before it
// draws the next, as on an ordinary paper: a limit that fails to convert stops the paper at the
// first fresh row and leaves the due rows shown.
class ReviewPaper {
 public:
  // Takes the due items of the book, at most `count` of them.
  ReviewPaper(const MistakeBook& book, int count);
  // Hands out these rows before the fresh ones (a daily paper's plan).
  explicit ReviewPaper(std::vector<Question> first) : due_(std::move(first)) {}

  // The next due question, or once they are used up a fresh one from `fresh` (the paper's own
  // question source, drawQuestion with the settings).
  [[nodiscard]] Question next(const std::function<Question()>& fresh);

  [[nodiscard]] std::size_t dueCount() const { return due_.size(); }
  // The due questions' texts, for a paper without repeats to keep its fresh questions off.
  [[nodiscard]] std::set<std::string> dueTexts() const;

 private:
  std::vector<Question> due_;
  std::size_t handedOut_ = 0;
};

// The whole paper of settings.questionCount rows at once; with 不出重复题 no fresh question repeats
// another or a due one.
[[nodiscard]] std::vector<Question> composeReviewPaper(const MistakeBook& book,
                                                       const ExerciseSettings& settings,
                                                       RandomSource& random);
