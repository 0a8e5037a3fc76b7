#include "paper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

// x − remainder(x, 1) is the nearest whole number with halves going to the even one, whatever
// rounding mode the process runs in.
double roundHalfEven(double x) { return x - std::remainder(x, 1.0); }

// Each test that holds overrides the one before.
Face faceOf(double score) {
  Face face = Face::kNone;
  if (roundHalfEven(score) == 100) face = Face::kThreeSmiles;
  if (score >= 90 && score < 99.5) face = Face::kTwoSmiles;
  if (score >= 60 && score < 90) face = Face::kOneSmile;
  if (score < 60) face = Face::kFrown;
  return face;
}

}  // namespace

Paper::Paper(MonotonicClock clock) : clock_(std::move(clock)) {
  if (!clock_) {
    clock_ = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  }
}

void Paper::chooseCount(int questionCount) {
  if (questionCount > 0) questionCount_ = questionCount;
}

void Paper::begin(const ExerciseSettings& settings, PaperMode mode, std::string dateLine,
                  std::int64_t drawnAtMs) {
  settings_ = settings;
  mode_ = mode;
  dateLine_ = std::move(dateLine);
  drawnAtMs_ = drawnAtMs;
  drawn_ = 0;
  for (Row& row : rows_) {
    row.question.clear();
    row.typed.clear();
    row.form = QuestionForm::kResult;
    row.enteredAtMs.reset();
    row.firstKeyMs.reset();
    row.lastKeyMs.reset();
  }
  answersFromMs_.reset();
  startMs_ = clock_();
  timing_ = true;
}

bool Paper::answersNotHandedIn() const {
  if (!timing_) return false;
  for (int i = 1; i <= questionCount_; ++i)
    if (!row_(i).typed.empty()) return true;
  return false;
}

void Paper::addQuestion(const Question& q) {
  Row& row = row_(++drawn_);
  row.answer = q.answerText;
  row.question = q.questionText;
  row.form = q.form;
}

void Paper::startClock() {
  elapsedSeconds_ = 0;
  elapsedMinutes_ = 0;
  startMs_ = clock_();  // the paper starts with its clock
}

void Paper::setTyped(int row, std::string text) { row_(row).typed = std::move(text); }

void Paper::edited(int row) {
  if (!timing_ || row > questionCount_) return;
  const std::int64_t now = clock_();
  Row& r = row_(row);
  // Reading the paper before the first answer is no answer's time: the times count from when the
  // child began the first answer, when its row was entered or, in the row the cursor waited in
  // at "出题", at its first key. Each later answer counts from the one before it.
  if (!answersFromMs_) answersFromMs_ = r.enteredAtMs.value_or(now);
  const std::int64_t ms = now - *answersFromMs_;
  if (!r.firstKeyMs) r.firstKeyMs = ms;
  r.lastKeyMs = ms;
}

void Paper::entered(int row) {
  if (!timing_ || row > questionCount_) return;
  row_(row).enteredAtMs = clock_();
}

void Paper::tick() {
  ++elapsedSeconds_;
  if (elapsedSeconds_ == 60) {
    ++elapsedMinutes_;
    elapsedSeconds_ = 0;
  }
  shownSeconds_ = elapsedSeconds_;
  shownMinutes_ = elapsedMinutes_;
}

HandIn Paper::handIn() {
  timing_ = false;
  HandIn h;
  score_ = 0;
  for (int i = 1; i <= questionCount_; ++i) {
    const Row& row = row_(i);
    // 求得数 compares character for character; a form reads what was typed its own way ("3 2" is
    // 3……2, ">" is ＞).
    h.right.push_back(answerRight(row.form, row.answer, row.typed));
    if (h.right.back()) score_ += 100.0 / questionCount_;
  }
  h.score = score_;
  h.scoreText = formatScore(score_);
  h.face = faceOf(score_);
  h.minutes = shownMinutes_;
  h.seconds = shownSeconds_;

  // The store keeps the questions drawn for this paper and nothing else: a draw cut short by an
  // error keeps the rows it drew, not the answers an earlier paper left in the rows after them.
  KeptPaper& k = h.kept;
  k.dateLine = dateLine_;
  k.drawnAtMs = drawnAtMs_;
  k.handedInAtMs = drawnAtMs_ + (clock_() - startMs_);
  k.settings = settings_;
  k.settings.questionCount = std::min(drawn_, questionCount_);
  k.mode = mode_;
  k.score = h.scoreText;
  k.minutes = h.minutes;
  k.seconds = h.seconds;
  for (int i = 1; i <= k.settings.questionCount; ++i) {
    const Row& row = row_(i);
    KeptAnswer a;
    a.position = i;
    a.question = row.question;
    a.answer = row.answer;
    a.form = row.form;
    a.typed = row.typed;
    a.right = h.right[static_cast<std::size_t>(i - 1)];
    a.firstKeyMs = row.firstKeyMs;
    a.lastKeyMs = row.lastKeyMs;
    k.answers.push_back(std::move(a));
  }
  return h;
}
