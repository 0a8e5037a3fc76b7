// The progress book's print commands: a paper of the log again, its answer key, and the mistake
// book's due questions as a 错题卷 and its key. Each asks for a printer first; a cancelled print
// dialog prints nothing. The child's paper actions print through the same printer.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "line_device.h"
#include "log_reader.h"
#include "paper_stack.h"

class MistakeBookTab;

// The stack as a PDF file's bytes on A4 (papers, then keys), for writing without a window.
[[nodiscard]] QByteArray paperStackPdf(const std::vector<StackedPaper>& papers,
                                       const StackPrint& how);

class QPushButton;
class QWidget;

class PrintActions {
 public:
  // printers: the device for each job; empty: Qt's print dialog over parent.
  PrintActions(QWidget* parent, std::function<std::unique_ptr<LineDevice>()> printers);

  // "重印试卷" and "打印答案", for the selected paper.
  [[nodiscard]] QPushButton* reprintButton() const { return reprintButton_; }
  [[nodiscard]] QPushButton* answerKeyButton() const { return answerKeyButton_; }
  // "打印竖式": the selected paper as 竖式, then its key with the working, in one job.
  [[nodiscard]] QPushButton* verticalButton() const { return verticalButton_; }

  // The log is held through the print dialog, as a read again may replace the window's meanwhile.
  void reprintPaper(std::shared_ptr<const LogContents> log, int paper);
  void printAnswers(std::shared_ptr<const LogContents> log, int paper);
  void printVertical(std::shared_ptr<const LogContents> log, int paper, const QString& child);
  // What is due when the dialog closes, under a heading with today's date and the child's name.
  void printMistakes(const MistakeBookTab& book, const QString& child);
  void printMistakeAnswers(const MistakeBookTab& book, const QString& child);

  // The device for a print job, through Qt's print dialog; null when the user cancels it.
  [[nodiscard]] std::unique_ptr<LineDevice> printer(const QString& jobName);

 private:
  QWidget* parent_;
  std::function<std::unique_ptr<LineDevice>()> printers_;
  QPushButton* reprintButton_;
  QPushButton* answerKeyButton_;
  QPushButton* verticalButton_;
};
