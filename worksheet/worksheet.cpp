#include "worksheet.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "answer_entry.h"
#include "layout_texts.h"
#include "looks.h"
#include "spoken_label.h"

namespace {

constexpr int kRowsPerPanel = 20;
constexpr int kRowHeight = 20;
constexpr int kRowPitch = 21;
constexpr int kFontPixels = 13;
// How a screen reader says the marks.
const QString kSpokenRight = QStringLiteral("对");
const QString kSpokenWrong = QStringLiteral("错");

QLabel* makeLabel(QWidget* panel, const QString& name, int left, int top, int width,
                  const QFont& font) {
  auto* label = new QLabel(panel);
  label->setObjectName(name);
  label->setGeometry(left, top, width, kRowHeight);
  label->setFixedSize(width, kRowHeight);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setFont(font);
  label->setAutoFillBackground(true);
  paint(label, QPalette::Window, kSilver);
  return label;
}

}  // namespace

Worksheet::Worksheet(QWidget* panel1, QWidget* panel2) {
  const QFont questionFont = pixelFont(kFontPixels, kQuestionFamily);
  const QFont plainFont = pixelFont(kFontPixels, kWindowFamily);
  const QFont markFont = pixelFont(kFontPixels, kMarkFamily, true, true);

  QList<QLineEdit*> entries;
  auto* answers = new AnswerValidator(panel1);
  QLineEdit* previous = nullptr;
  for (int i = 1; i <= kRows; ++i) {
    QWidget* panel = i <= kRowsPerPanel ? panel1 : panel2;
    const int j = i <= kRowsPerPanel ? i : i - kRowsPerPanel;
    const int top = 4 + kRowPitch * (j - 1);
    const QString n = QString::number(i);
    WorksheetRow& row = rows_[i - 1];

    row.question = makeLabel(panel, "T" + n, 4, top, 180, questionFont);
    row.result = makeLabel(panel, "result" + n, 188, top, 52, plainFont);
    row.result->hide();

    row.entry = new QLineEdit(panel);
    row.entry->setObjectName("s" + n);
    row.entry->setGeometry(244, top, 45, kRowHeight);
    row.entry->setFixedSize(45, kRowHeight);
    row.entry->setFrame(false);
    row.entry->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row.entry->setFont(plainFont);
    row.entry->setValidator(answers);
    row.entry->setMaxLength(kLongestAnswer);
    entries.append(row.entry);
    paint(row.entry, QPalette::Base, Qt::white);

    row.mark = makeLabel(panel, "ju" + n, 292, top, 17, markFont);
    paint(row.mark, QPalette::WindowText, kRed);
    row.mark->setText(kRightMark);
    row.mark->hide();
    speakAs(row.mark, [](const QString& mark) {
      return mark == kRightMark ? kSpokenRight : mark == kWrongMark ? kSpokenWrong : mark;
    });

    // Tab order runs by row number within each panel; the panels themselves are ordered by
    // the window.
    if (previous && j > 1) QWidget::setTabOrder(previous, row.entry);
    previous = row.entry;
  }
  keys_ = new AnswerKeys(entries, panel1);
}

WorksheetRow Worksheet::row(int i) const {
  if (i < 1 || i > kRows) throw std::out_of_range("worksheet row " + std::to_string(i));
  return rows_[i - 1];
}

void Worksheet::openAnswers(int count) {
  keys_->setQuestionCount(count);
  for (const WorksheetRow& row : rows_) row.entry->setReadOnly(false);
}

void Worksheet::closeAnswers() {
  for (const WorksheetRow& row : rows_) row.entry->setReadOnly(true);
}

void Worksheet::setAfterLastAnswer(QWidget* next) { keys_->setAfterLast(next); }
