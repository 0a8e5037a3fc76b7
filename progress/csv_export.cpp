#include "csv_export.h"

#include <QSaveFile>
#include <QStringList>
#include <stdexcept>

#include "mistake_tab.h"
#include "paper_texts.h"

namespace {

const QByteArray kBom = "\xEF\xBB\xBF";
const QByteArray kLineEnd = "\r\n";
const QString kMistakeColumns[] = {QStringLiteral("题目"),     QStringLiteral("正确答案"),
                                   QStringLiteral("盒子"),     QStringLiteral("下次复习"),
                                   QStringLiteral("错的次数"), QStringLiteral("最近写的")};
const QString kCannotWrite = QStringLiteral("无法写入 %1：%2");

QByteArray field(const QString& text) {
  QByteArray bytes = text.toUtf8();
  if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
    bytes.replace("\"", "\"\"");
    bytes = '"' + bytes + '"';
  }
  return bytes;
}

// The date as a spreadsheet reads a date: 2024-03-08 14:05:09.
QString csvDate(const LogPaper& paper) { return QString::fromStdString(paper.when.isoText()); }

}  // namespace

QByteArray papersCsv(const LogContents& log, const std::vector<int>& rows) {
  QByteArray out = kBom;
  for (int c = 0; c < kColumnCount; ++c) {
    if (c > 0) out += ',';
    out += field(columnTitle(c));
  }
  out += kLineEnd;
  for (const int row : rows) {
    const LogPaper& paper = log.papers[static_cast<std::size_t>(row)];
    for (int c = 0; c < kColumnCount; ++c) {
      if (c > 0) out += ',';
      out += field(c == kDateColumn ? csvDate(paper) : cellText(paper, c));
    }
    out += kLineEnd;
  }
  return out;
}

QByteArray mistakesCsv(const MistakeBook& book) {
  QByteArray out = kBom;
  QStringList header;
  for (const QString& title : kMistakeColumns) header << title;
  auto line = [&out](const QStringList& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
      if (i > 0) out += ',';
      out += field(fields[i]);
    }
    out += kLineEnd;
  };
  line(header);
  for (const MistakeItem& item : book.items)
    line({QString::fromStdString(item.question), QString::fromStdString(item.answer),
          QString::number(item.box), dayText(item.due), QString::number(item.timesWrong),
          lastTypedText(item)});
  return out;
}

void writeCsvFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error(kCannotWrite.arg(path, file.errorString()).toStdString());
  }
}
