// The commands of one paper: "出题", the clock, the hand-in watcher, "交卷", "打印试卷" and the
// answer view. The window fills PaperControls; this room never includes ui/ headers.
#pragma once

#include <chrono>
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
#include "paper.h"
#include "stored_mistakes.h"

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
// Each is found in the layout under the name in its comment.
struct PaperControls {
  QWidget* window = nullptr;             // parent of the friendly message box
  QPushButton* drawButton = nullptr;     // Button1 出题
  QPushButton* handInButton = nullptr;   // Button2 交卷
  QPushButton* printButton = nullptr;    // Button3 打印试卷
  QPushButton* answersButton = nullptr;  // Button4 看答案
  QLineEdit* passwordField = nullptr;    // Edit5
  QLabel* scoreCaption = nullptr;        // Label6 你的成绩是
  QLabel* scoreLabel = nullptr;          // Lfen
  QLabel* faceLabel = nullptr;           // Label7
  QLabel* secondsLabel = nullptr;        // Label127, the clock's seconds
  QLabel* minutesLabel = nullptr;        // Label129, the clock's minutes
  QGroupBox* paperBox = nullptr;         // GroupBox1
  QWidget* leftPanel = nullptr;          // Panel1, rows 1..20
  QWidget* rightPanel = nullptr;         // Panel2, rows 21..40
  QTimer* clockTimer = nullptr;          // Timer1, 1000 ms
  QTimer* handInWatcher = nullptr;       // Timer2, 100 ms
};

class PaperSession {
 public:
  using QuestionSource = std::function<Question(const ExerciseSettings&)>;
  using LogFactory = std::function<std::unique_ptr<ExerciseLog>()>;
  using PrinterFactory = std::function<std::unique_ptr<LineDevice>()>;
  // What the settings controls say when "出题" is pressed. Its questionCount is the count the
  // list has chosen, or 0 while the list shows typed text and so chooses none.
  using SettingsSource = std::function<ExerciseSettings()>;
  using MonotonicClock = Paper::MonotonicClock;

  // Empty factories mean the real ones: the clock-seeded generator, 题目.txt in the working
  // directory, the default printer, the steady clock.
  // The controls belong to the window, which outlives its commands. Each entry's edits are timed
  // from here on.
  PaperSession(const PaperControls& controls, SettingsSource settings, Worksheet& worksheet,
               AnswerPassword& password, QuestionSource questions = {}, LogFactory logs = {},
               PrinterFactory printers = {}, MonotonicClock clock = {});
  ~PaperSession();

  using Mistakes = StoredMistakes;
  using MistakeSource = std::function<Mistakes()>;

  // Review mode (suanlingbao --review): "出题" fills the paper with the due mistakes first and
  // the rest from the question source, and the store keeps it as a review paper; with nothing
  // due it says so and draws an ordinary paper. Without a source, the book of the answer store
  // beside the log.
  void setReviewMode(MistakeSource mistakes = {});
  [[nodiscard]] bool reviewMode() const { return static_cast<bool>(mistakes_); }

  using Papers = StoredPapers;
  using PaperSource = std::function<Papers()>;
  using WallClock = std::function<std::chrono::system_clock::time_point()>;
  // Daily mode (suanlingbao --daily): "出题" fills the paper as planDailyPaper plans it from the
  // kept papers at the clock's moment, the rest from the question source, and the store keeps it
  // as a daily paper. Without a source, every paper of the answer store beside the log; without
  // a clock, the system clock.
  void setDailyMode(PaperSource papers = {}, WallClock now = {});
  [[nodiscard]] bool dailyMode() const { return static_cast<bool>(papers_); }

  // Handlers; each may throw (std::exception with the message for the error box).
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Edit5Change();
  void Timer1Timer();
  void Timer2Timer();

  [[nodiscard]] int questionCount() const { return paper_.questionCount(); }
  [[nodiscard]] bool answersNotHandedIn() const { return paper_.answersNotHandedIn(); }
  [[nodiscard]] int elapsedSeconds() const { return paper_.elapsedSeconds(); }
  [[nodiscard]] int elapsedMinutes() const { return paper_.elapsedMinutes(); }
  [[nodiscard]] double score() const { return paper_.score(); }

  // How the next paper is put together; "出题" takes it for the paper it draws, and the answer
  // store keeps it with the paper.
  void setPaperMode(PaperMode mode) { nextMode_ = mode; }
  [[nodiscard]] PaperMode paperMode() const { return nextMode_; }

  // Called after a hand-in was kept in the answer store (not when the store failed).
  void setPaperKept(std::function<void()> paperKept) { paperKept_ = std::move(paperKept); }
  // One more listener after the kept one, e.g. the class's sender (several may listen).
  void addPaperKept(std::function<void()> paperKept) { alsoKept_.push_back(std::move(paperKept)); }

 private:
  void keep(const std::filesystem::path& logFile, const KeptPaper& paper);
  void paintHandIn(const HandIn& handIn);

  QWidget* window_;
  QPushButton* drawButton_;
  QPushButton* handInButton_;
  QPushButton* printButton_;
  QPushButton* answersButton_;
  QLineEdit* passwordField_;
  QLabel* scoreCaption_;
  QLabel* scoreLabel_;
  QLabel* faceLabel_;
  QLabel* secondsLabel_;
  QLabel* minutesLabel_;
  QGroupBox* paperBox_;
  QWidget* leftPanel_;
  QWidget* rightPanel_;
  QTimer* clockTimer_;
  QTimer* handInWatcher_;

  SettingsSource settings_;
  Worksheet& worksheet_;
  AnswerPassword& password_;  // read again at each 看答案
  QuestionSource questions_;
  LogFactory logs_;
  PrinterFactory printers_;
  MistakeSource mistakes_;
  PaperSource papers_;
  WallClock dailyClock_;
  PaperMode nextMode_ = PaperMode::kOrdinary;
  std::function<void()> paperKept_;
  std::vector<std::function<void()>> alsoKept_;
  Paper paper_;
  // Written at each hand-in into 答题记录.sqlite beside the log, opened at the first and held.
  std::unique_ptr<AnswerStore> store_;
};
