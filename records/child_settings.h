// A child's settings file 出题设置.ini in the child's folder: the settings of the last paper
// drawn there (or set in the progress book's 出题设置), so the next window starts where the child
// left off, and the paper options and the forms of question with their shares (forms.blank=1 …),
// which only this file holds. A plain UTF-8 text of
// key=value lines under the line [算灵宝出题设置]; keys this version does not know (a later
// version's options) and comment lines are kept as they are when the file is written again.
// Written through a new file that replaces the old one and keeps its owner and mode. A file that
// is not ours, damaged, unreadable or a folder is left exactly as it is and never saved over; so
// is one with no write bit (the parent fixed the settings) or another user's, whoever runs us.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "generator.h"

class ChildSettings {
 public:
  static const QString kFileName;  // 出题设置.ini

  // The window's first states: 10 道, 单步, 加法 and 减法 within 100, no negatives.
  [[nodiscard]] static ExerciseSettings layoutDefaults();

  // Reads the folder's file at once.
  explicit ChildSettings(const QString& folder);

  enum class State {
    kNoFile,     // the layout's defaults; save() makes the file
    kRead,       // the file's settings
    kLeftAlone,  // the layout's defaults; the file is never written
  };
  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] const ExerciseSettings& settings() const { return settings_; }
  [[nodiscard]] const QString& file() const { return file_; }
  // 锁定，孩子不能改: the parent's settings; a child's window shows them and saves nothing.
  [[nodiscard]] bool locked() const { return locked_; }
  // For the friendly box at start: what is wrong with a file left alone and that it stays, or
  // which limits of a file read could not be used (the layout's are used instead). Else empty.
  [[nodiscard]] const QString& problem() const { return problem_; }

  // Keeps these settings as the folder's. A questionCount of 0 (no count chosen) keeps the
  // count the file had. Nothing is written when the file is left alone, or when its mode gives no
  // one a write bit (the parent fixed the settings). Throws std::runtime_error with a Chinese
  // sentence when the file cannot be written or is another user's, or has meanwhile become one
  // to leave alone (state() then says so).
  // `locked` sets the lock; without it the file keeps the lock it has.
  void save(const ExerciseSettings& settings, std::optional<bool> locked = std::nullopt);
  // The same for a window's paper: the window shows no paper options, so the file keeps the
  // options it has now (a parent may have changed them in the progress book meanwhile). A locked
  // file is never written from here.
  void saveKeepingOptions(const ExerciseSettings& settings);

 private:
  void write(const ExerciseSettings& settings, bool keepOptions, std::optional<bool> locked);

  bool locked_ = false;

  QString file_;
  State state_ = State::kNoFile;
  ExerciseSettings settings_;
  QString problem_;
};
