#include "class_book_rows.h"

#include <QByteArray>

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
constexpr char kLineEnd[] = "\r\n";
constexpr char kBom[] = "\xEF\xBB\xBF";

QString number(double value) { return QString::number(value, 'f', 1); }

QString percent(double share) { return QString::number(qRound(share * 100)) + '%'; }

// A name or a typed answer stays text in a spreadsheet: "=1+2" would otherwise be a formula.
QByteArray field(QString text) {
  static const QString kFormulaStarts = QStringLiteral("=+-@");
  bool isNumber = false;
  text.toDouble(&isNumber);
  if (!text.isEmpty() && kFormulaStarts.contains(text.front()) && !isNumber) text.prepend('\'');
  QByteArray bytes = text.toUtf8();
  if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
    bytes.replace("\"", "\"\"");
    bytes = '"' + bytes + '"';
  }
  return bytes;
}

QByteArray csvLine(const QStringList& cells) {
  QByteArray line;
  for (qsizetype c = 0; c < cells.size(); ++c) {
    if (c > 0) line += ',';
    line += field(cells[c]);
  }
  return line + kLineEnd;
}

}  // namespace

QStringList pupilHeaders() {
  return {kPupil, kLastPaper, kPapersThisWeek, kMeanThisWeek, kDigitsPerMinute, kDue, kLearned};
}

QStringList pupilCells(const classroom::ClassPupil& p) {
  const QString name = QString::fromStdString(p.name);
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

QByteArray classBookCsvHeader() { return kBom + csvLine(pupilHeaders()); }

QByteArray classBookCsv(const classroom::ClassBook& book) {
  QByteArray out = classBookCsvHeader();
  for (const classroom::ClassPupil& p : book.pupils) out += csvLine(pupilCells(p));
  out += kLineEnd;
  out += csvLine({kFactsTitle});
  out += csvLine(factHeaders());
  for (const classroom::ClassFact& f : book.facts) out += csvLine(factCells(f));
  out += kLineEnd;
  out += csvLine({kMistakesTitle});
  out += csvLine(commonMistakeHeaders());
  for (const classroom::CommonMistake& m : book.commonMistakes)
    out += csvLine(commonMistakeCells(m));
  return out;
}
