// The commands of one paper: "出题", the clock, the hand-in watcher, "交卷", "打印试卷" and the
// answer view. The window fills PaperControls; this room never includes ui/ headers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "answer_store.h"
#include "exercise_log.h"
#include "generator.h"
#include "kept_answers.h"
#include "line_device.h"
#include "mistake_book.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class AnswerPassword;
class Worksheet;

// The window's controls that the paper commands show, hide, caption and enable. The settings
// controls are not among them: the commands only ever learn what they say (SettingsSource).
struct PaperControls {
  QWidget* window = nullptr;       // parent of the friendly message box
  QPushButton* button1 = nullptr;  // 出题
  QPushButton* button2 = nullptr;  // 交卷
  QPushButton* button3 = nullptr;  // 打印试卷
  QPushButton* button4 = nullptr;  // 看答案
  QLineEdit* edit5 = nullptr;      // password field
  QLabel* label6 = nullptr;        // 你的成绩是
  QLabel* lfen = nullptr;          // score
  QLabel* label7 = nullptr;        // face
  QLabel* label127 = nullptr;      // clock seconds
  QLabel* label129 = nullptr;      // clock minutes
  QGroupBox* groupBox1 = nullptr;
  QWidget* panel1 = nullptr;
  QWidget* panel2 = nullptr;
  QTimer* timer1 = nullptr;  // clock, 1000 ms
  QTimer* timer2 = nullptr;  // hand-in watcher, 100 ms
};

class PaperSession {
 public:
  using QuestionSource = std::function<Question(const ExerciseSettings&)>;
  using LogFactory = std::function<std::unique_ptr<ExerciseLog>()>;
  using PrinterFactory = std::function<std::unique_ptr<LineDevice>()>;
  // What the settings controls say when "出题" is pressed. Its questionCount is the count the
  // list has chosen, or 0 while the list shows typed text and so chooses none.
  using SettingsSource = std::function<ExerciseSettings()>;
  // Milliseconds of a clock that never jumps, for the times of the typed answers.
  using MonotonicClock = std::function<std::int64_t()>;

  // Empty factories mean the real ones: the clock-seeded generator, 题目.txt in the working
  // directory, the default printer, the steady clock.
  // The controls are held by reference: the window that fills them outlives its commands.
  // Each entry's edits are timed from here on.
  PaperSession(const PaperControls& controls, SettingsSource settings, Worksheet& worksheet,
               AnswerPassword& password, QuestionSource questions = {}, LogFactory logs = {},
               PrinterFactory printers = {}, MonotonicClock clock = {});
  ~PaperSession();

  // What the mistake book holds when a review paper is drawn; `problem` is a sentence for the
  // friendly box when the answers could not be read, the book then being empty.
  struct Mistakes {
    MistakeBook book;
    std::string problem;
  };
  using MistakeSource = std::function<Mistakes()>;

  // Review mode (suanlingbao --review): "出题" fills the paper with the due mistakes first and
  // the rest from the question source, and the store keeps it as a review paper; with nothing
  // due it says so and draws an ordinary paper. Without a source, the book of the answer store
  // beside the log.
  void setReviewMode(MistakeSource mistakes = {});
  [[nodiscard]] bool reviewMode() const { return static_cast<bool>(mistakes_); }

  // Handlers; each may throw (std::exception with the message for the error box).
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Edit5Change();
  void Timer1Timer();
  void Timer2Timer();

  [[nodiscard]] int questionCount() const { return questionCount_; }
  [[nodiscard]] int elapsedSeconds() const { return elapsedSeconds_; }
  [[nodiscard]] int elapsedMinutes() const { return elapsedMinutes_; }
  [[nodiscard]] double score() const { return score_; }

  // How the next paper is put together; "出题" takes it for the paper it draws, and the answer
  // store keeps it with the paper.
  void setPaperMode(PaperMode mode) { nextMode_ = mode; }
  [[nodiscard]] PaperMode paperMode() const { return nextMode_; }

 private:
  const PaperControls& c_;
  SettingsSource settings_;
  Worksheet& worksheet_;
  AnswerPassword& password_;  // read again at each 看答案
  QuestionSource questions_;
  LogFactory logs_;
  PrinterFactory printers_;
  MistakeSource mistakes_;
  int questionCount_ = 0;
  int elapsedSeconds_ = 0;
  int elapsedMinutes_ = 0;
  double score_ = 0;

  // The paper as the answer store keeps it; written at each hand-in into 答题记录.sqlite beside
  // the log, which is opened at the first hand-in and held.
  struct KeyTimes {
    std::optional<std::int64_t> first, last;
  };
  void entryEdited(int row);
  void keepPaper(const std::filesystem::path& logFile, const std::vector<bool>& right);
  MonotonicClock clock_;
  PaperMode nextMode_ = PaperMode::kOrdinary;
  KeptPaper drawn_;  // the settings, date line and mode of the paper drawn
  std::int64_t paperStartMs_ = 0;
  bool timing_ = false;             // from "出题" until the hand-in
  std::vector<KeyTimes> keyTimes_;  // by row, 1..40 at index 0..39
  std::unique_ptr<AnswerStore> store_;
};
