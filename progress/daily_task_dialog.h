// 每日任务 of the progress book: what a day asks of the child shown (N 张新题, 复习到期的错题,
// 每日练习) and on which weekdays. The caller keeps it in the child's 每日任务.ini.
#pragma once

#include <QDialog>
#include <array>

#include "daily_task.h"

class QCheckBox;
class QSpinBox;

class DailyTaskDialog : public QDialog {
  Q_OBJECT

 public:
  DailyTaskDialog(const DailyTask& task, const QString& childName, QWidget* parent = nullptr);

  [[nodiscard]] DailyTask task() const;

 private:
  QSpinBox* newPapers_;
  QCheckBox* review_;
  QCheckBox* daily_;
  std::array<QCheckBox*, 7> weekdays_{};
};
