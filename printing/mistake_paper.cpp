#include "mistake_paper.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace {

const QString kFamily = QStringLiteral("Noto Sans Mono CJK SC");
constexpr int kPoints = 16;
const QString kSheetHeading = QStringLiteral("错题复习");
const QString kKeyHeading = QStringLiteral("错题复习　答案");
const QString kDateLine = QStringLiteral("%1年%2月%3日　%4");
const QString kCodeGap = QStringLiteral("　");
// A line's width in half-width cells: 16-point cells on A4 or Letter within 15 mm margins hold 63.
constexpr int kLineCells = 60;
constexpr int kAnswerCells = 8;  // room after "＝" for a written answer
constexpr int kColumnGap = 4;

int cellsOf(const QFontMetricsF& metrics, const QString& text) {
  return static_cast<int>(
      std::ceil(metrics.horizontalAdvance(text) / metrics.horizontalAdvance(u' ') - 0.01));
}

void printSheet(LineDevice& device, const QStringList& lines) {
  device.open();
  device.setFont(mistakePaperFont());
  for (const QString& line : lines) device.writeLine(line);
  device.close();
}

}  // namespace

QFont mistakePaperFont() {
  QFont font(kFamily, kPoints);
  font.setStyleHint(QFont::Monospace);
  return font;
}

QString mistakePaperDateLine(QDate day, const QString& child) {
  return kDateLine.arg(day.year()).arg(day.month()).arg(day.day()).arg(child).trimmed();
}

QStringList mistakeSheetLines(const QFont& font, const QString& heading, const QString& dateLine,
                              const QStringList& questions, const QStringList& answers) {
  const QFontMetricsF metrics(font);
  // The columns are set by the questions alone, so the key lines up with its sheet.
  int widest = 0;
  for (const QString& q : questions) widest = std::max(widest, cellsOf(metrics, q));
  const int column = widest + kAnswerCells + kColumnGap;
  const int perLine = 2 * column - kColumnGap <= kLineCells ? 2 : 1;

  QStringList lines{heading, dateLine};
  for (qsizetype i = 0; i < questions.size(); i += perLine) {
    QString line = questions[i] + answers.value(i);
    if (perLine == 2 && i + 1 < questions.size())
      line += QString(std::max(1, column - cellsOf(metrics, line)), u' ') + questions[i + 1] +
              answers.value(i + 1);
    lines << QString() << line;
  }
  return lines;
}

void printMistakePaper(LineDevice& device, const QStringList& questions, QDate day,
                       const QString& child, const QString& code) {
  const QString dateLine = mistakePaperDateLine(day, child);
  printSheet(device, mistakeSheetLines(mistakePaperFont(), kSheetHeading,
                                       code.isEmpty() ? dateLine : dateLine + kCodeGap + code,
                                       questions, {}));
}

void printMistakeAnswerKey(LineDevice& device, const QStringList& questions,
                           const QStringList& answers, QDate day, const QString& child) {
  printSheet(device, mistakeSheetLines(mistakePaperFont(), kKeyHeading,
                                       mistakePaperDateLine(day, child), questions, answers));
}
