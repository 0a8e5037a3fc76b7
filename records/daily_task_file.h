// A child's 每日任务.ini beside 出题设置.ini: the day's task the parent set in the progress book.
// Only the progress book writes it; the child's window and the picker read it. UTF-8 key=value
// lines under [算灵宝每日任务]; unknown keys and comments are kept when it is written again. The
// family's rules for its files hold: a file that is not ours, damaged or unreadable is left as
// it is; one without a write bit or another user's is never replaced; written under a lock on
// the folder, through a new file that keeps the old one's owner and mode.
#pragma once

#include <QString>
#include <QStringList>

#include "daily_task.h"

class DailyTaskFile {
 public:
  static const QString kFileName;  // 每日任务.ini

  // Reads the folder's file at once. No file (or one left alone) means no task.
  explicit DailyTaskFile(const QString& folder);

  enum class State { kNoFile, kRead, kLeftAlone };
  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] const DailyTask& task() const { return task_; }
  [[nodiscard]] const QString& file() const { return file_; }
  // What is wrong with a file left alone; else empty.
  [[nodiscard]] const QString& problem() const { return problem_; }

  // Keeps this task as the child's. Throws std::runtime_error with a Chinese sentence when the
  // file is left alone, may not be replaced, or cannot be written.
  void save(const DailyTask& task);

 private:
  QString file_;
  State state_ = State::kNoFile;
  DailyTask task_;
  QString problem_;
};

// The task of a child's folder, or none when its file is missing or left alone; for readers on
// any thread.
[[nodiscard]] DailyTask dailyTaskOf(const QString& folder);
