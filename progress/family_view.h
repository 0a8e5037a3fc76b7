// The 全家 tab: one row per child (the last paper, the last 7 days, the mistakes due today, what
// was learned in the last 30 days), a click on a row opens that child, and the buttons that
// change the list.
#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "children_list.h"
#include "family_figures.h"

class QLabel;
class QPushButton;
class QTableWidget;

enum FamilyColumn {
  kChildColumn,
  kLastPaperColumn,
  kWeekColumn,
  kDueColumn,
  kLearnedColumn,
  kTaskColumn,  // the last 7 days against the day's task, and the days done this month
  kFamilyColumnCount
};

// The strip of the last 7 days, the oldest first: ● done, ◐ partly, ○ not, · no task; then the
// days done this month. Empty without figures.
[[nodiscard]] QString taskStrip(const FamilyFigures& figures);
// The same in words, for a screen reader and the cell's tool tip.
[[nodiscard]] QString spokenTaskStrip(const FamilyFigures& figures);

// The texts of one row, in column order; no figures: still being counted.
[[nodiscard]] QStringList familyRowTexts(const Child& child,
                                         const std::optional<FamilyFigures>& figures);

class FamilyView : public QWidget {
  Q_OBJECT

 public:
  explicit FamilyView(QWidget* parent = nullptr);

  // A row for each child; a child without figures yet reads "正在统计…" until showFigures.
  void showFamily(const std::vector<Child>& children,
                  const std::vector<std::optional<FamilyFigures>>& figures);
  void showFigures(int row, const FamilyFigures& figures);
  // The list itself could not be read: said above the table, the buttons that write it off.
  void showProblem(const QString& problem);
  // The row of the child shown in the window, or -1; 改名… and 从列表里去掉… act on that child.
  void showChild(int row);

 signals:
  void rowChosen(int row);
  void addRequested();
  void renameRequested();
  void removeRequested();
  void shown();  // the tab came into view: time to read the figures again

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void sayStripInWords(int row, const FamilyFigures& figures);

  QLabel* problem_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* rename_ = nullptr;
  QPushButton* remove_ = nullptr;
  int shownRow_ = -1;
  std::vector<Child> children_;  // the rows shown
};
