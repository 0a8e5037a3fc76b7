// One paper without its widgets: the settings and mode it was drawn with, its questions, what the
// child typed in each row and when, the practice clock, and the marking. The window's rows paint
// what this says; nothing here reads a control.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "generator.h"
#include "kept_answers.h"

enum class Face : std::uint8_t { kNone, kThreeSmiles, kTwoSmiles, kOneSmile, kFrown };

// What a hand-in shows and keeps.
struct HandIn {
  std::vector<bool> right;  // rows 1..questionCount, in order
  double score = 0;         // the running sum, never rounded
  std::string scoreText;    // "0.##", as shown and logged
  Face face = Face::kNone;
  int minutes = 0;  // the clock as it shows, not as it counts
  int seconds = 0;
  KeptPaper kept;  // the paper for the answer store: only the rows drawn for it
};

class Paper {
 public:
  static constexpr int kRows = 40;
  // Milliseconds of a clock that never jumps, for the times of the typed answers.
  using MonotonicClock = std::function<std::int64_t()>;

  explicit Paper(MonotonicClock clock = {});

  // "出题", in its steps: the count the list chose (0: the one before stays), then the new paper
  // with its rows cleared once the log is open, each question as it is drawn, and the clock from
  // zero once all are drawn. A paper whose draw fails keeps the rows drawn so far.
  void chooseCount(int questionCount);
  void begin(const ExerciseSettings& settings, PaperMode mode, std::string dateLine,
             std::int64_t drawnAtMs);
  void addQuestion(const Question& q);
  void startClock();

  // The text of a row's field whenever it changes; an edit by the child also times the row.
  void setTyped(int row, std::string text);
  void edited(int row);
  // The child moved into a row's field (a click, Tab, Enter or an arrow).
  void entered(int row);

  // One tick of the practice clock; seconds run 1..59 and then 0, adding a minute.
  void tick();

  // Marks rows 1..questionCount and stops the key times; handedInAtMs is on the system clock.
  [[nodiscard]] HandIn handIn();

  // Something typed into a row of a paper not handed in yet.
  [[nodiscard]] bool answersNotHandedIn() const;

  [[nodiscard]] int questionCount() const { return questionCount_; }
  [[nodiscard]] int drawnCount() const { return drawn_; }
  [[nodiscard]] const std::string& question(int row) const { return row_(row).question; }
  // A row's answer stays from an earlier paper until a question is drawn into it again, as the
  // hidden answer label keeps its caption.
  [[nodiscard]] const std::string& answer(int row) const { return row_(row).answer; }
  // The form the row's question was drawn in; its answer field and its marking follow it.
  [[nodiscard]] QuestionForm form(int row) const { return row_(row).form; }
  [[nodiscard]] int elapsedSeconds() const { return elapsedSeconds_; }
  [[nodiscard]] int elapsedMinutes() const { return elapsedMinutes_; }
  [[nodiscard]] int shownSeconds() const { return shownSeconds_; }
  [[nodiscard]] int shownMinutes() const { return shownMinutes_; }
  [[nodiscard]] double score() const { return score_; }

 private:
  struct Row {
    std::string question, answer, typed;
    QuestionForm form = QuestionForm::kResult;
    std::optional<std::int64_t> enteredAtMs;  // on the clock, the child's latest move into it
    std::optional<std::int64_t> firstKeyMs, lastKeyMs;  // from answersFromMs_
  };
  [[nodiscard]] const Row& row_(int row) const {
    return rows_.at(static_cast<std::size_t>(row - 1));
  }
  [[nodiscard]] Row& row_(int row) { return rows_.at(static_cast<std::size_t>(row - 1)); }

  MonotonicClock clock_;
  std::array<Row, kRows> rows_;
  ExerciseSettings settings_;
  PaperMode mode_ = PaperMode::kOrdinary;
  std::string dateLine_;
  std::int64_t drawnAtMs_ = 0;
  int questionCount_ = 0;
  int drawn_ = 0;
  std::int64_t startMs_ = 0;
  bool timing_ = false;  // from "出题" until the hand-in
  // On the clock, when the child began the first answer: the rows' key times count from here.
  std::optional<std::int64_t> answersFromMs_;
  int elapsedSeconds_ = 0, elapsedMinutes_ = 0;
  int shownSeconds_ = 0, shownMinutes_ = 0;
  double score_ = 0;
};
