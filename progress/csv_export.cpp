#include "csv_export.h"

#include <QSaveFile>
#include <QStringList>
#include <stdexcept>

#include "fluency.h"
#include "mistake_tab.h"
#include "paper_texts.h"

namespace {

const QByteArray kBom = "\xEF\xBB\xBF";
const QByteArray kLineEnd = "\r\n";
const QString kMistakeColumns[] = {QStringLiteral("题目"),     QStringLiteral("正确答案"),
                                   QStringLiteral("盒子"),     QStringLiteral("下次复习"),
                                   QStringLiteral("错的次数"), QStringLiteral("最近写的")};
const QString kCannotWrite = QStringLiteral("无法写入 %1：%2");
// The time used also as a number, for a spreadsheet to add up and chart; after the time column.
const QString kSecondsTitle = QStringLiteral("用时（秒）");

QByteArray field(const QString& text) {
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

// What the child typed stays text in a spreadsheet: "=1+2" would otherwise be a formula. A
// negative number is left as it is.
QString typedField(const std::string& typed) {
  const QString text = QString::fromStdString(typed);
  const bool formula = text.startsWith(u'=') || text.startsWith(u'+') || text.startsWith(u'@') ||
                       text.startsWith(u'\t') || text.startsWith(u'\r') ||
                       (text.startsWith(u'-') && (text.size() == 1 || !text.at(1).isDigit()));
  return formula ? u'\'' + text : text;
}

// The date as a spreadsheet reads a date: 2024-03-08 14:05:09.
QString csvDate(const LogPaper& paper) { return QString::fromStdString(paper.when.isoText()); }

// Empty where the table shows no time (never handed in, or the time line is missing).
QString csvSeconds(const LogPaper& paper) {
  if (paper.handIns.empty() || !paper.handIns.front().hasTime()) return QString();
  return QString::number(paper.handIns.front().totalSeconds());
}

}  // namespace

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
      QStringList cells{QString::fromStdString(paper.dateLine)};
      for (int c = 0; c < kAnswerColumnCount; ++c)
        cells << (c == kTypedColumn ? typedField(a.typed) : answerCellText(a, c, seconds[i]));
      out += csvLine(cells);
    }
  }
  return out;
}

QByteArray mistakesCsv(const MistakeBook& book) {
  QStringList titles;
  for (const QString& title : kMistakeColumns) titles << title;
  QByteArray out = kBom + csvLine(titles);
  for (const MistakeItem& item : book.items)
    out += csvLine({QString::fromStdString(item.question), QString::fromStdString(item.answer),
                    QString::number(item.box), dayText(item.due), QString::number(item.timesWrong),
                    typedField(lastTypedText(item).toStdString())});
  return out;
}

void writeCsvFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error(kCannotWrite.arg(path, file.errorString()).toStdString());
  }
}
