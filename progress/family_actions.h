// The progress book's family: the child switcher, the 全家 tab and the dialogs that change the
// list of children. It opens nothing itself; it says which folder to open and the window opens it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "children_list.h"
#include "family_figures.h"

class ChildSwitcher;
class FamilyLoader;
class ChildrenWatch;
class FamilyView;
class QWidget;

class FamilyActions : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // `window` parents the switcher, the tab and the dialogs; an empty clock is the system clock.
  FamilyActions(QWidget* window, Clock clock);

  [[nodiscard]] ChildSwitcher* switcher() const { return switcher_; }
  [[nodiscard]] FamilyView* view() const { return view_; }

  // The window now shows this log: the switcher and the tab show whose it is.
  void showing(const QString& logPath);
  // The child whose folder holds the log shown, if any.
  [[nodiscard]] std::optional<Child> shownChild() const;
  // 算灵宝's options for 练习错题: the child's review by name, or the review of the folder.
  [[nodiscard]] QStringList reviewArguments() const;

  // With no children yet and records in the home folder: asks once whether they are the first
  // child's. Declining changes nothing.
  void offerFirstChild();
  // Each child's row, counted again from their folder in the background (only while the 全家 tab
  // is in view); the figures shown for the same children stay until the new ones arrive.
  void refreshFigures();

 signals:
  // fromFamilyTab: a row of the 全家 tab was clicked, so the child's papers come into view.
  void openFolder(const QString& folder, bool fromFamilyTab);

 private:
  void reload();  // the list again, into the switcher and the tab
  // Asks the window to open the child's folder; throws, saying so, when the folder is missing.
  void open(const Child& child, bool fromFamilyTab);
  void addChild();
  void renameChild();
  void removeChild();
  [[nodiscard]] int shownIndex() const;
  void countFigures(bool keepShown);

  QWidget* window_;
  Clock clock_;
  ChildSwitcher* switcher_;
  FamilyView* view_;
  FamilyLoader* loader_;
  ChildrenWatch* watch_;  // the list changed by another program
  std::vector<Child> children_;
  // The rows shown: whose they are, and each one's figures once counted.
  std::vector<Child> rows_;
  std::vector<std::optional<FamilyFigures>> figures_;
  QString folder_;  // the folder of the log shown
};
