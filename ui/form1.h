// The main window Form1: every control of the layout, the settings rules, and the commands of a
// paper handed on to PaperSession. All of it runs on the event loop, one handler at a time.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>

#include "answer_password.h"
#include "paper_session.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class Worksheet;

class TForm1 : public QWidget {
 public:
  // Empty sources mean the real ones (clock-seeded questions, 题目.txt, the default printer).
  explicit TForm1(PaperSession::QuestionSource questions = {}, PaperSession::LogFactory logs = {},
                  PaperSession::PrinterFactory printers = {});
  ~TForm1() override;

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
  void CheckBox1Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void CheckBox4Click();
  // A limit field's key filter: true when the typed text was refused (and so swallowed).
  bool Edit1KeyPress(const QString& typed);
  bool Edit2KeyPress(const QString& typed);
  bool Edit3KeyPress(const QString& typed);
  bool Edit4KeyPress(const QString& typed);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void createSettings();
  void chainTabOrder();
  void connectHandlers();
  void fitLabelsToText();
  void keepFieldWithBox(int n);
  bool refuseLimitKey(QLineEdit* field, const QString& typed);
  template <typename Handler>
  void guarded(Handler&& handler);

  QLabel* image3_ = nullptr;
  QLabel* image2_ = nullptr;
  QLabel* label127_ = nullptr;
  QLabel* label128_ = nullptr;
  QLabel* label129_ = nullptr;
  QLabel* label130_ = nullptr;
  QLabel* label6_ = nullptr;
  QLabel* lfen_ = nullptr;
  QLabel* label7_ = nullptr;
  QLabel* label8_ = nullptr;
  QLabel* label9_ = nullptr;
  QLabel* label10_ = nullptr;
  QLabel* label11_ = nullptr;
  QGroupBox* groupBox1_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  QPushButton* button3_ = nullptr;
  QPushButton* button4_ = nullptr;
  QLineEdit* edit5_ = nullptr;
  QPushButton* button7_ = nullptr;
  QGroupBox* groupBox2_ = nullptr;
  QGroupBox* groupBox3_ = nullptr;
  QFrame* panel3_ = nullptr;
  QTimer* timer1_ = nullptr;
  QTimer* timer2_ = nullptr;

  QLabel* image1_ = nullptr;
  QFrame* panel1_ = nullptr;
  QFrame* panel2_ = nullptr;

  std::array<QCheckBox*, 4> limitBoxes_{};   // CheckBox1..4
  std::array<QLineEdit*, 4> limitFields_{};  // Edit1..4
  std::array<QLabel*, 4> withinLabels_{};    // Label1..4
  QCheckBox* checkBox5_ = nullptr;
  QCheckBox* checkBox7_ = nullptr;
  QCheckBox* checkBox8_ = nullptr;
  QLabel* label5_ = nullptr;
  QComboBox* comboBox1_ = nullptr;
  QLabel* label126_ = nullptr;
  QComboBox* comboBox2_ = nullptr;

  QList<QLabel*> sizedToText_;

  std::unique_ptr<Worksheet> worksheet_;
  AnswerPassword password_;
  std::unique_ptr<PaperSession> session_;
};
