// The progress book's commands for the child shown (the folder of the log it reads):
// 出题设置… edits the child's 出题设置.ini, 每日任务… the child's 每日任务.ini, and 打印一叠试卷…
// prints N different papers of those settings with their keys. None writes the log: no child
// worked these papers on screen.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "child_settings.h"
#include "generator.h"
#include "line_device.h"
#include "paper_stack.h"

class QPushButton;
class QWidget;

inline constexpr int kMostStackPapers = 60;

// count papers of the settings, no two with the same questions (in any order). Throws
// std::runtime_error when the settings allow too few different papers.
[[nodiscard]] std::vector<StackedPaper> drawPaperStack(const ExerciseSettings& settings, int count,
                                                       RandomSource& random);

// The child's settings file, or the reason it cannot be used (std::runtime_error): a file we
// cannot read is never written.
[[nodiscard]] ChildSettings readableChildSettings(const QString& folder);

class ChildPaperActions : public QObject {
 public:
  using Folder = std::function<QString()>;  // the child's folder; empty: none shown
  using Name = std::function<QString()>;    // the child's name; empty: not in the family's list
  using Printer = std::function<std::unique_ptr<LineDevice>(const QString& job)>;  // null: cancel

  ChildPaperActions(QWidget* window, Folder folder, Name name, Printer printer);

  [[nodiscard]] QPushButton* settingsButton() const { return settingsButton_; }
  [[nodiscard]] QPushButton* stackButton() const { return stackButton_; }
  [[nodiscard]] QPushButton* taskButton() const { return taskButton_; }

  void editSettings();
  void editTask();
  void printStack();

 private:
  QWidget* window_;
  Folder folder_;
  Name name_;
  Printer printer_;
  QPushButton* settingsButton_;
  QPushButton* stackButton_;
  QPushButton* taskButton_;
};
