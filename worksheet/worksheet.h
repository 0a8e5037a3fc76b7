// The 40 worksheet rows T<i>, s<i>, result<i>, ju<i>: rows 1-20 in Panel1, 21-40 in Panel2.
#pragma once

#include <array>

#include "question_form.h"

class AnswerKeys;
class QValidator;
class QLabel;
class QLineEdit;
class QWidget;

struct WorksheetRow {
  QLabel* question = nullptr;  // T<i>
  QLineEdit* entry = nullptr;  // s<i>
  QLabel* result = nullptr;    // result<i>, hidden
  QLabel* mark = nullptr;      // ju<i>, hidden, "√" at start
};

class Worksheet {
 public:
  static constexpr int kRows = 40;
  // Creates the rows as children of the panels, with their names, geometry, looks, tab order.
  Worksheet(QWidget* panel1, QWidget* panel2);
  [[nodiscard]] WorksheetRow row(int i) const;  // 1..40

  // A new paper of `count` questions: its fields take answers and the keyboard, the fields
  // beyond it take no focus.
  void openAnswers(int count);
  // After the hand-in the answers stay as they were marked, until the next paper.
  void closeAnswers();
  // Shows row i's mark "√" or "×"; a screen reader hears it with the answer as 对 or 错.
  void mark(int i, bool right);
  // Row i holds a question of this form, its texts already shown: the field takes what the form's
  // answer can be, and a form's texts too long for their labels are drawn smaller to fit. 求得数
  // is the row as it always is (the texts at their size, the plain answer field).
  void setForm(int i, QuestionForm form);
  // Where Enter in the last question's field takes the focus (the hand-in button).
  void setAfterLastAnswer(QWidget* next);

 private:
  WorksheetRow rows_[kRows];
  AnswerKeys* keys_ = nullptr;  // a child of the first panel
  // The fields' validators by form, children of the first panel.
  std::array<QValidator*, kQuestionForms> validators_{};
  std::array<QWidget*, 2> panels_{};
};
