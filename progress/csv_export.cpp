#include "csv_export.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>

#include "class_book_rows.h"
#include "fluency.h"
#include "kept_match.h"
#include "mistake_columns.h"
#include "paper_texts.h"

namespace {

const QByteArray kBom = "\xEF\xBB\xBF";
const QByteArray kLineEnd = "\r\n";
const MistakeColumn kMistakeColumns[] = {MistakeColumn::kQuestion,  MistakeColumn::kAnswer,
                                         MistakeColumn::kState,     MistakeColumn::kBox,
                                         MistakeColumn::kDue,       MistakeColumn::kEarliestLearned,
                                         MistakeColumn::kLearnedOn, MistakeColumn::kTimesWrong,
                                         MistakeColumn::kLastTyped, MistakeColumn::kForm};
const QString kDueState = QStringLiteral("该复习");
const QString kWaitingState = QStringLiteral("等待");
const QString kLearnedState = QStringLiteral("已学会");
// The headers of the papers CSV before its 类型 column, of the mistakes CSV before it listed
// learned items, before its 盒子 was called 轮次 and before its 题型 column, of the answers CSV
// before its 题型 column:
// such files are still ours. A header that changes adds the one it replaces here.
const QByteArray kEarlierHeaders[] = {
    kBom +
        QStringLiteral("日期时间,题量,步数,运算,成绩,用时,用时（秒）,每题用时,错题,每分钟正确数字")
            .toUtf8() +
        kLineEnd,
    kBom + QStringLiteral("题目,正确答案,盒子,下次复习,错的次数,最近写的").toUtf8() + kLineEnd,
    kBom +
        QStringLiteral("题目,正确答案,状态,盒子,下次复习,最早学会,学会的日子,错的次数,最近写的")
            .toUtf8() +
        kLineEnd,
    kBom + QStringLiteral("日期时间,题号,题目,孩子的答案,正确答案,对错,用时（秒）").toUtf8() +
        kLineEnd,
    kBom +
        QStringLiteral("题目,正确答案,状态,轮次,下次复习,最早学会,学会的日子,错的次数,最近写的")
            .toUtf8() +
        kLineEnd};
// The time used also as a number, for a spreadsheet to add up and chart; after the time column.
const QString kSecondsTitle = QStringLiteral("用时（秒）");

// What the child typed stays text in a spreadsheet: "=1+2", and "-1+2" too, would otherwise be
// a formula. A negative number is left as it is.
QString typedField(const std::string& typed) {
  static const QRegularExpression negativeNumber(QStringLiteral("^-\\d+(\\.\\d+)?$"));
  const QString text = QString::fromStdString(typed);
  const bool formula = text.startsWith(u'=') || text.startsWith(u'+') || text.startsWith(u'@') ||
                       text.startsWith(u'\t') || text.startsWith(u'\r') ||
                       (text.startsWith(u'-') && !negativeNumber.match(text).hasMatch());
  return formula ? u'\'' + text : text;
}

// The date as a spreadsheet reads a date: 2024-03-08 14:05:09.
QString csvDate(const LogPaper& paper) { return QString::fromStdString(paper.when.isoText()); }

// A kept paper's date line the same way; a line that is no date line stays as it is.
QString csvDate(const KeptPaper& paper) {
  const std::optional<LogTime> when = parseLogDate(paper.dateLine, utf8LogWords());
  return QString::fromStdString(when ? when->isoText() : paper.dateLine);
}

// Empty where the table shows no time (never handed in, or the time line is missing).
QString csvSeconds(const LogPaper& paper) {
  if (paper.handIns.empty() || !paper.handIns.front().hasTime()) return QString();
  return QString::number(paper.handIns.front().totalSeconds());
}

}  // namespace

namespace {

QByteArray field(const QString& text) {
  QByteArray bytes = text.toUtf8();
  if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
    bytes.replace("\"", "\"\"");
    bytes = '"' + bytes + '"';
  }
  return bytes;
}

}  // namespace

QByteArray csvLine(const QStringList& cells) {
  QByteArray line;
  for (qsizetype c = 0; c < cells.size(); ++c) {
    if (c > 0) line += ',';
    line += field(cells[c]);
  }
  return line + kLineEnd;
}

QByteArray papersCsv(const LogContents& log, const std::vector<int>& rows,
                     const KeptDetails* kept) {
  QByteArray out = kBom;
  for (int c = 0; c < kColumnCount; ++c) {
    if (c > 0) out += ',';
    out += field(columnTitle(c));
    if (c == kTimeColumn) out += ',' + field(kSecondsTitle);
  }
  out += kLineEnd;
  for (const int row : rows) {
    const LogPaper& paper = log.papers[static_cast<std::size_t>(row)];
    for (int c = 0; c < kColumnCount; ++c) {
      if (c > 0) out += ',';
      out += field(c == kDateColumn ? csvDate(paper)
                                    : cellText(paper, c, kept ? kept->figuresOf(row) : nullptr));
      if (c == kTimeColumn) out += ',' + field(csvSeconds(paper));
    }
    out += kLineEnd;
  }
  return out;
}

QByteArray answersCsv(const std::vector<KeptPaper>& papers) {
  QStringList titles{columnTitle(kDateColumn)};
  for (int c = 0; c < kAnswerColumnCount; ++c) titles << answerColumnTitle(c);
  QByteArray out = kBom + csvLine(titles);
  for (const KeptPaper& paper : papers) {
    const std::vector<std::optional<double>> seconds = secondsPerAnswer(paper);
    for (std::size_t i = 0; i < paper.answers.size(); ++i) {
      const KeptAnswer& a = paper.answers[i];
      QStringList cells{csvDate(paper)};
      for (int c = 0; c < kAnswerColumnCount; ++c)
        cells << (c == kTypedColumn ? typedField(a.typed) : answerCellText(a, c, seconds[i]));
      out += csvLine(cells);
    }
  }
  return out;
}

QByteArray mistakesCsv(const MistakeBook& book) {
  QStringList titles;
  for (const MistakeColumn column : kMistakeColumns) titles << mistakeColumnTitle(column);
  QByteArray out = kBom + csvLine(titles);
  for (std::size_t i = 0; i < book.items.size(); ++i) {
    const MistakeItem& item = book.items[i];
    out += csvLine({QString::fromStdString(item.question), QString::fromStdString(item.answer),
                    i < book.dueCount ? kDueState : kWaitingState, QString::number(item.box),
                    dayText(item.due), dayText(earliestLearnedDay(item, book.today)), QString(),
                    QString::number(item.timesWrong), typedField(lastTypedText(item).toStdString()),
                    QString::fromUtf8(formName(item.form))});
  }
  for (const MistakeItem& item : book.learned)
    out += csvLine({QString::fromStdString(item.question), QString::fromStdString(item.answer),
                    kLearnedState, QString(), QString(), QString(),
                    item.learnedOn ? dayText(*item.learnedOn) : QString(),
                    QString::number(item.timesWrong), typedField(lastTypedText(item).toStdString()),
                    QString::fromUtf8(formName(item.form))});
  return out;
}

QByteArray csvStart() { return kBom; }

QList<QByteArray> ourCsvHeaders() {
  QList<QByteArray> headers{papersCsv(LogContents{}, {}), answersCsv({}),
                            mistakesCsv(MistakeBook{})};
  for (const QByteArray& earlier : kEarlierHeaders) headers << earlier;
  headers << classBookCsvHeader();
  return headers;
}
