// The commands of one paper: "出题", the clock, the hand-in watcher, "交卷", "打印试卷" and the
// answer view. The window fills PaperControls; this room never includes ui/ headers.
#pragma once

#include <functional>
#include <memory>

#include "exercise_log.h"
#include "generator.h"
#include "line_device.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class AnswerPassword;
class Worksheet;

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
  QComboBox* comboBox1 = nullptr;  // steps
  QComboBox* comboBox2 = nullptr;  // question count
  QCheckBox* checkBox1 = nullptr;  // 加法
  QCheckBox* checkBox2 = nullptr;  // 减法
  QCheckBox* checkBox3 = nullptr;  // 乘法
  QCheckBox* checkBox4 = nullptr;  // 除法
  QCheckBox* checkBox7 = nullptr;  // 允许负数
  QLineEdit* edit1 = nullptr;
  QLineEdit* edit2 = nullptr;
  QLineEdit* edit3 = nullptr;
  QLineEdit* edit4 = nullptr;
  QTimer* timer1 = nullptr;  // clock, 1000 ms
  QTimer* timer2 = nullptr;  // hand-in watcher, 100 ms
};

class PaperSession {
 public:
  using QuestionSource = std::function<Question(const ExerciseSettings&)>;
  using LogFactory = std::function<std::unique_ptr<ExerciseLog>()>;
  using PrinterFactory = std::function<std::unique_ptr<LineDevice>()>;

  // Empty factories mean the real ones: the clock-seeded generator, 题目.txt in the working
  // directory, the default printer.
  PaperSession(const PaperControls& controls, Worksheet& worksheet, const AnswerPassword& password,
               QuestionSource questions = {}, LogFactory logs = {}, PrinterFactory printers = {});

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

 private:
  [[nodiscard]] ExerciseSettings readSettings() const;

  PaperControls c_;
  Worksheet& worksheet_;
  const AnswerPassword& password_;
  QuestionSource questions_;
  LogFactory logs_;
  PrinterFactory printers_;
  int questionCount_ = 0;
  int elapsedSeconds_ = 0;
  int elapsedMinutes_ = 0;
  double score_ = 0;
};
