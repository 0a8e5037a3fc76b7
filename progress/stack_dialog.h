// 打印一叠试卷's question: how many papers, and whether they are printed in rows or as 竖式.
#pragma once

#include <QDialog>

#include "worksheet.h"

class QRadioButton;
class QSpinBox;

class StackDialog : public QDialog {
  Q_OBJECT

 public:
  StackDialog(int most, int first, QWidget* parent);

  [[nodiscard]] int count() const;
  [[nodiscard]] WorksheetForm form() const;
  void setCount(int count);
  void setForm(WorksheetForm form);

 private:
  QSpinBox* count_;
  QRadioButton* rows_;
  QRadioButton* vertical_;
};
