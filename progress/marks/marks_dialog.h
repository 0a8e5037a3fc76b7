// 录入纸上的成绩…: a printed paper found by its code or from the list of those not entered yet,
// its questions as printed, each clicked (or reached by its number and toggled with the space
// bar) when the child got it wrong, what the child wrote for it if the parent likes, the minutes
// it took if known. 保存 keeps the marks as a paper of type 纸上; a paper entered already is
// shown with its marks, to be put right or withdrawn.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "answer_store.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QGridLayout;
class QWidget;

class PaperMarksDialog : public QDialog {
  Q_OBJECT

 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  PaperMarksDialog(QString folder, Clock now, QWidget* parent = nullptr);

  // What was done, e.g. "纸-7K2Q 已录入：…", once 保存 or 撤回这张 has done it.
  [[nodiscard]] const QString& done() const { return done_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void listPrinted();
  void find();
  void showPaper(PrintedPaper paper);
  void save();
  void withdraw();
  void showWrong(int position);
  [[nodiscard]] PaperMarks marks() const;

  QString folder_;
  Clock now_;
  std::optional<PrintedPaper> paper_;
  QString done_;
  QLineEdit* codeEdit_;
  QPushButton* findButton_;
  QListWidget* printedList_;
  QLabel* messageLabel_;
  QWidget* page_;
  QGridLayout* pageLayout_;
  std::vector<QPushButton*> questions_;
  std::vector<QLineEdit*> written_;
  QSpinBox* minutesBox_;
  QPushButton* saveButton_;
  QPushButton* withdrawButton_;
  // Digits typed one after another reach a question of two digits.
  QString typedNumber_;
  QElapsedTimer sinceDigit_;
};
