#include "review_paper.h"

#include <algorithm>

std::vector<Question> dueQuestions(const MistakeBook& book, std::size_t count) {
  std::vector<Question> questions;
  for (const MistakeItem& item : book.due().first(std::min(count, book.dueCount))) {
    // Asked again in the form it was missed in, with the form's own fields as the generator
    // reads them from its text; the kept texts stay what the row shows and marks against.
    Question q = item.form == QuestionForm::kResult
                     ? Question{}
                     : questionFromText(item.question, item.form).value_or(Question{});
    q.form = item.form;
    q.questionText = item.question;
    q.answerText = item.answer;
    questions.push_back(std::move(q));
  }
  return questions;
}

// Raised to 0 before the cast, since -1 as a size_t would be huge and take every due item.
ReviewPaper::ReviewPaper(const MistakeBook& book, int count)
    : due_(dueQuestions(book, static_cast<std::size_t>(std::max(count, 0)))) {}

Question ReviewPaper::next(const std::function<Question()>& fresh) {
  if (handedOut_ < due_.size()) return due_[handedOut_++];
  return fresh();
}

std::set<std::string> ReviewPaper::dueTexts() const {
  std::set<std::string> texts;
  for (const Question& q : due_) texts.insert(q.questionText);
  return texts;
}

std::vector<Question> composeReviewPaper(const MistakeBook& book, const ExerciseSettings& settings,
                                         RandomSource& random) {
  ReviewPaper paper(book, settings.questionCount);
  std::vector<Question> questions;
  // Without options, PaperDraw is drawQuestion row by row.
  PaperDraw draw(settings, paper.dueTexts());
  // Captured by reference, so one PaperDraw serves every fresh row.
  const auto fresh = [&] { return draw.next(random); };
  for (int i = 0; i < settings.questionCount; ++i) questions.push_back(paper.next(fresh));
  return questions;
}
