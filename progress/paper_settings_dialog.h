// 出题设置 of the progress book: the settings of the child shown (题量, the operations and their
// limits, 允许负数, 运算步数) and the paper options the window has no room for (得数也在范围内,
// 进位, 退位, 不出重复题) and the forms of question with their shares (求得数, 填空, 比大小,
// 有余数的除法, 括号, and what the right side of 比大小 is), for the child's next paper. OK keeps
// them only when they can draw a paper; the caller saves them to the folder's 出题设置.ini.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "generator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class PaperSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // The heading names the child, or the folder when the family's list has no child there.
  PaperSettingsDialog(const ExerciseSettings& settings, const QString& folder,
                      const QString& childName = {}, QWidget* parent = nullptr);

  [[nodiscard]] ExerciseSettings settings() const;
  // 锁定，孩子不能改: the child's window then shows these settings and cannot change them.
  void setLocked(bool locked);
  [[nodiscard]] bool locked() const;
  void accept() override;

 private:
  QComboBox* count_;
  QComboBox* steps_;
  std::array<QCheckBox*, 4> operations_{};
  std::array<QLineEdit*, 4> limits_{};
  QCheckBox* negative_;
  QCheckBox* answerWithin_;
  QComboBox* carry_;
  QComboBox* borrow_;
  QCheckBox* noRepeats_;
  QCheckBox* withinTable_;
  QCheckBox* lock_;
  std::array<QSpinBox*, kQuestionForms> shares_{};
  QComboBox* compareRight_;
  QLabel* formsPlan_;  // how many of each form a paper of these settings has
  QLabel* message_;

  void showFormsPlan();
  void shareEvenly();
};

// Why these settings draw no paper (a limit that is no number, no operation, an impossible
// option), in the words the window would use; empty when they draw one.
[[nodiscard]] QString paperSettingsProblem(const ExerciseSettings& settings);
