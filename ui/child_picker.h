// 谁来做题？: the small window the menu entries open first when the family has children. One
// large button per child with the child's name and a line about today; pressing it shows that
// child's 做新题, 每日练习 and, when mistakes are due, 复习错题. With one child these come
// straight away. Arrow keys move between the buttons, Enter presses one. The window shows at once:
// each child's answers are counted on a worker thread and the line filled in when they are, and a
// family too long for the screen scrolls.
#pragma once

#include <QDialog>
#include <chrono>
#include <optional>
#include <vector>

#include "children_list.h"
#include "day_task.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

// What a child's folder says about today, for the line under the name. Reads only the folder, so
// it may run on any thread.
struct ChildToday {
  std::size_t mistakesDue = 0;
  int papersHandedIn = 0;
  QString problem;       // the folder or its answers could not be read
  DailyTask task;        // the child's 每日任务.ini; asking nothing without one
  DayProgress progress;  // today against the task
};
[[nodiscard]] ChildToday childToday(const Child& child, std::chrono::system_clock::time_point now);
// On a day with a task, what it asks and how far it is: "今天：新题 0/1 · 复习 3 道", a √ at
// the end once done (a screen reader hears 完成了). Else "今天有 3 道错题要复习", "今天做了 2 张"
// or "今天还没做题"; the due mistakes come first.
[[nodiscard]] QString todayLine(const ChildToday& today);

class ChildPicker : public QDialog {
 public:
  struct Choice {
    Child child;
    bool review = false;
    bool daily = false;  // 每日练习
  };

  // `reviewFirst` (the review entry) puts the focus on 复习错题 where it is offered.
  ChildPicker(std::vector<Child> children, std::chrono::system_clock::time_point now,
              bool reviewFirst = false, QWidget* parent = nullptr);
  ~ChildPicker() override;

  // Set when a child's 做新题, 每日练习 or 复习错题 was pressed; the window then closes.
  [[nodiscard]] const std::optional<Choice>& choice() const { return choice_; }

 private:
  void showChild(std::size_t index);
  void fillShownChild();
  void counted(std::size_t index, const ChildToday& today);
  void fitOnScreen();
  void choose(bool review, bool daily = false);

  std::vector<Child> children_;
  std::vector<std::optional<ChildToday>> today_;  // empty while still counting
  bool reviewFirst_ = false;
  std::size_t shown_ = 0;
  std::optional<Choice> choice_;

  QStackedWidget* pages_ = nullptr;
  QScrollArea* familyList_ = nullptr;
  std::vector<QPushButton*> childButtons_;
  std::vector<QLabel*> childLines_;  // the line on each child's button
  QLabel* childName_ = nullptr;
  QLabel* childLine_ = nullptr;
  QPushButton* newPaper_ = nullptr;
  QPushButton* dailyPaper_ = nullptr;
  QPushButton* reviewPaper_ = nullptr;
  QPushButton* back_ = nullptr;
};
