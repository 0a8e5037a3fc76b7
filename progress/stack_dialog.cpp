/*
 * Asks how many papers to print and in which of two layouts. The widgets themselves hold the
 * answer, so the getters report whatever is showing at that moment, even after Cancel.
 */
#include "stack_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("打印一叠试卷");
// %1 takes the upper limit: a most of 20 reads 1–20.
const QString kQuestion = QStringLiteral("印几张不同的试卷（1–%1 张）？每张后面都有答案。");
const QString kCount = QStringLiteral("张数：");
const QString kRows = QStringLiteral("横式：题目分几栏，每题后面留出写答案的地方");
const QString kVertical =
    QStringLiteral("竖式：每题列成竖式，答案里写出进位、部分积和除法的每一步");
}  // namespace

StackDialog::StackDialog(int most, int first, QWidget* parent)
    : QDialog(parent),
      count_(new QSpinBox(this)),
      rows_(new QRadioButton(kRows, this)),
      vertical_(new QRadioButton(kVertical, this)) {
  setWindowTitle(kTitle);
  count_->setObjectName(QStringLiteral("stackCount"));
  // The range comes before the value, since a spin box clamps to its current range: under the
  // default 0–99, a first of 120 would become 99.
  count_->setRange(1, most);
  count_->setValue(first);
  rows_->setObjectName(QStringLiteral("stackRows"));
  vertical_->setObjectName(QStringLiteral("stackVertical"));
  // Radio buttons with one parent exclude each other, so form() needs to test only one.
  rows_->setChecked(true);
  auto* form = new QFormLayout;
  form->addRow(kCount, count_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(kQuestion.arg(most), this));
  layout->addLayout(form);
  layout->addWidget(rows_);
  layout->addWidget(vertical_);
  layout->addWidget(buttons);
}

int StackDialog::count() const { return count_->value(); }

WorksheetForm StackDialog::form() const {
  return vertical_->isChecked() ? WorksheetForm::kVertical : WorksheetForm::kRows;
}

// Out-of-range counts are clamped: 0 becomes 1.
void StackDialog::setCount(int count) { count_->setValue(count); }

void StackDialog::setForm(WorksheetForm form) {
  (form == WorksheetForm::kVertical ? vertical_ : rows_)->setChecked(true);
}
