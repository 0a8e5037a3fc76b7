// 不算这张 / 算这张: a paper drawn in the wrong child's window is set aside from the book, or
// counted again, by its mark in 不算的试卷.txt beside the log; and the switch that shows the
// papers set aside, greyed, so one can be brought back. Writes neither the log nor the store.
#pragma once

#include <QString>

#include "log_reader.h"

class QCheckBox;
class QPushButton;
class QWidget;

class SetAsideAction {
 public:
  explicit SetAsideAction(QWidget* window);

  [[nodiscard]] QPushButton* button() const { return button_; }
  [[nodiscard]] QCheckBox* showBox() const { return showBox_; }

  // The button for the selected paper (-1: none), the switch for the papers set aside.
  void update(const LogContents& log, int selected, bool folderShown);

  // Sets the paper aside, or counts it again when it is set aside; throws with the reason in
  // Chinese, and then nothing has changed.
  void toggle(const QString& folder, const LogContents& log, int paper);

 private:
  QPushButton* button_;
  QCheckBox* showBox_;
};
