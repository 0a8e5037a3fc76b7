// The selected paper question by question, from the answer store: the question, what the child
// wrote, the right answer, √ or ×, and the seconds that answer took. A paper the store does not
// hold says so in one line.
#pragma once

#include <QWidget>

#include "kept_answers.h"

class QLabel;
class QTableWidget;

class AnswerDetailsView : public QWidget {
  Q_OBJECT

 public:
  explicit AnswerDetailsView(QWidget* parent = nullptr);

  // nullptr: no paper selected (nothing shown) or, with `selected`, a paper without details.
  void showPaper(const KeptPaper* paper, bool selected);

 private:
  QLabel* note_;
  QTableWidget* table_;
  QLabel* secondsNote_;  // what the seconds count
};
