/*
 * Turns a class book's records into rows of text and joins the same rows into one CSV. Each table
 * has a header function and a cell function whose lists must keep the same length and order, since
 * position alone ties a value to its column. The export passes its cells through textCell first;
 * rows asked for directly come without that step.
 */
#include "class_book_rows.h"

#include <QByteArray>

#include "csv_export.h"

namespace {

const QString kPupil = QStringLiteral("学生");
const QString kLastPaper = QStringLiteral("最近一张试卷");
const QString kPapersThisWeek = QStringLiteral("7天试卷");
const QString kMeanThisWeek = QStringLiteral("7天平均成绩");
const QString kDigitsPerMinute = QStringLiteral("每分钟正确数字");
const QString kDue = QStringLiteral("今天该复习");
const QString kLearned = QStringLiteral("30天学会");
const QString kRemoved = QStringLiteral("%1（已移除）");
const QString kLastPaperText = QStringLiteral("%1 · 成绩 %2");
const QString kNone = QStringLiteral("—");

const QString kQuestion = QStringLiteral("题目");
const QString kPupilsAnswered = QStringLiteral("做过的学生");
const QString kShareWrong = QStringLiteral("做错的学生");
const QString kMedianSeconds = QStringLiteral("中位用时（秒）");
const QString kAnswers = QStringLiteral("答题数");
const QString kRightAnswer = QStringLiteral("正确答案");
const QString kTimesWrong = QStringLiteral("错的次数");
const QString kPupilsWrong = QStringLiteral("错的学生");

const QString kFactsTitle = QStringLiteral("全班熟练度（最近 30 天）");
const QString kMistakesTitle = QStringLiteral("本周常错");

// One decimal, with a point whatever the system's language, as QString::number does not follow the
// locale: 12.34 gives 12.3.
QString number(double value) { return QString::number(value, 'f', 1); }

// Takes a share of one, not a percentage: 0.256 becomes 25.6 and is rounded to 26%.
QString percent(double share) { return QString::number(qRound(share * 100)) + '%'; }

// A name or a typed answer stays text in a spreadsheet: "=1+2" would otherwise be a formula.
QString textCell(QString text) {
  static const QString kFormulaStarts = QStringLiteral("=+-@");
  bool isNumber = false;
  text.toDouble(&isNumber);
  // The empty test must come before front(), which needs a character. Numbers are let through, so
  // -5 stays a value to calculate with, while =1+2 or -x gets a leading apostrophe.
  if (!text.isEmpty() && kFormulaStarts.contains(text.front()) && !isNumber) text.prepend('\'');
  return text;
}

// Takes the cells by value because it rewrites them; the caller's list keeps its plain text.
QByteArray classCsvLine(QStringList cells) {
  for (QString& cell : cells) cell = textCell(cell);
  return csvLine(cells);
}

}  // namespace

QStringList pupilHeaders() {
  return {kPupil, kLastPaper, kPapersThisWeek, kMeanThisWeek, kDigitsPerMinute, kDue, kLearned};
}

QStringList pupilCells(const classroom::ClassPupil& p) {
  const QString name = QString::fromStdString(p.name);
  // Figures that may be absent show a dash, so a week without a mean is not taken for a mean of
  // 0.0; the counts are plain numbers and show 0.
  return {p.removed ? kRemoved.arg(name) : name,
          p.lastHandedInAtMs ? kLastPaperText.arg(QString::fromStdString(p.lastDateLine),
                                                  QString::fromStdString(p.lastScore))
                             : kNone,
          QString::number(p.papersThisWeek),
          p.meanScoreThisWeek ? number(*p.meanScoreThisWeek) : kNone,
          p.digitsPerMinute ? number(*p.digitsPerMinute) : kNone,
          QString::number(p.mistakesDue),
          QString::number(p.learnedThisMonth)};
}

QStringList factHeaders() {
  return {kQuestion, kPupilsAnswered, kShareWrong, kMedianSeconds, kAnswers};
}

QStringList factCells(const classroom::ClassFact& f) {
  return {QString::fromStdString(f.question), QString::number(f.pupils), percent(f.shareWrong()),
          f.medianSeconds ? number(*f.medianSeconds) : kNone, QString::number(f.answers)};
}

QStringList commonMistakeHeaders() { return {kQuestion, kRightAnswer, kTimesWrong, kPupilsWrong}; }

QStringList commonMistakeCells(const classroom::CommonMistake& m) {
  return {QString::fromStdString(m.question), QString::fromStdString(m.answer),
          QString::number(m.times), QString::number(m.pupils)};
}

// Built by the same calls that open classBookCsv, so the two cannot drift apart. Renaming or
// moving a pupil column changes this line, and files exported before then no longer begin with it.
QByteArray classBookCsvHeader() { return csvStart() + classCsvLine(pupilHeaders()); }

QByteArray classBookCsv(const classroom::ClassBook& book) {
  QByteArray out = classBookCsvHeader();
  for (const classroom::ClassPupil& p : book.pupils) out += classCsvLine(pupilCells(p));
  out += csvLine({});  // a blank line between the tables
  out += classCsvLine({kFactsTitle});
  out += classCsvLine(factHeaders());
  for (const classroom::ClassFact& f : book.facts) out += classCsvLine(factCells(f));
  out += csvLine({});  // a blank line between the tables
  out += classCsvLine({kMistakesTitle});
  out += classCsvLine(commonMistakeHeaders());
  for (const classroom::CommonMistake& m : book.commonMistakes)
    out += classCsvLine(commonMistakeCells(m));
  return out;
}
