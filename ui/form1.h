// The main window Form1: the layout's controls, the settings group that owns the settings
// controls, and the commands of a paper handed on to PaperSession. All of it runs on the event
// loop, one handler at a time.
#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "answer_password.h"
#include "paper_session.h"

class EnterAfterPassword;
class QLabel;
class QPushButton;
class SettingsGroup;
class Worksheet;

class TForm1 : public QWidget {
 public:
  // Empty sources mean the real ones (clock-seeded questions, 题目.txt, the default printer, the
  // steady clock that times the typed answers).
  explicit TForm1(PaperSession::QuestionSource questions = {}, PaperSession::LogFactory logs = {},
                  PaperSession::PrinterFactory printers = {},
                  PaperSession::MonotonicClock clock = {});
  ~TForm1() override;

  // suanlingbao --review: the title says 错题复习 and "出题" puts the due mistakes first.
  void enterReviewMode(PaperSession::MistakeSource mistakes = {});
  // suanlingbao --daily: the title says 每日练习 and "出题" draws the paper the records ask for.
  void enterDailyMode(PaperSession::PaperSource papers = {}, PaperSession::WallClock now = {});

  // A window started for a child or in a folder with saved settings: these instead of the
  // layout's first states, and their paper options for every paper of this window.
  void useSettings(const ExerciseSettings& settings);
  // A child's settings the parent locked: the settings controls disabled, saying why.
  void lockSettings(const QString& reason);
  // Called after each hand-in kept in the answer store.
  using PaperKept = std::function<void()>;
  void setPaperKept(PaperKept paperKept);
  void addPaperKept(PaperKept paperKept);
  // Called after each "出题" that drew a paper, with the settings it was drawn with.
  using PaperDrawn = std::function<void(const ExerciseSettings&)>;
  void setPaperDrawn(PaperDrawn paperDrawn) { paperDrawn_ = std::move(paperDrawn); }
  // A child's window: "出题", "退出" and the close box ask before they give up a paper with
  // answers typed and not handed in. The plain window never asks.
  void askBeforeDroppingAnswers() { askBeforeDropping_ = true; }

  // The window's handlers. Each runs inside the error guard.
  void FormCreate();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button7Click();
  void Edit5Change();
  void Timer1Timer();
  void Timer2Timer();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void placeOnScreen();
  void createControls();
  void chainTabOrder();
  void connectHandlers();
  void fitLabelsToText();
  [[nodiscard]] bool mayDropPaper();
  template <typename Handler>
  void guarded(Handler&& handler);

  // The controls the paper commands work with; the window names each of them only here.
  PaperControls paper_;
  QPushButton* button7_ = nullptr;
  SettingsGroup* settings_ = nullptr;  // a child of the window
  QList<QLabel*> sizedToText_;
  EnterAfterPassword* enterAfterPassword_ = nullptr;  // a child of the window

  std::unique_ptr<Worksheet> worksheet_;
  AnswerPassword password_;
  std::unique_ptr<PaperSession> session_;
  PaperDrawn paperDrawn_;
  bool askBeforeDropping_ = false;
  // No control shows the paper options: they come with useSettings, else all off.
  ExerciseSettings paperOptions_;
  [[nodiscard]] ExerciseSettings chosenSettings() const;
};
