#include "csv_export.h"

#include <QDateTime>
#include <QSaveFile>
#include <QStringList>
#include <stdexcept>

#include "paper_texts.h"

namespace {

const QByteArray kBom = "\xEF\xBB\xBF";
const QByteArray kLineEnd = "\r\n";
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
QString csvDate(const LogPaper& paper) {
  const std::int64_t rest = ((paper.when % 86400) + 86400) % 86400;
  const std::int64_t days = (paper.when - rest) / 86400;
  const QDate date = QDate(1970, 1, 1).addDays(days);
  return date.toString(QStringLiteral("yyyy-MM-dd")) + ' ' +
         QTime(0, 0).addSecs(static_cast<int>(rest)).toString(QStringLiteral("HH:mm:ss"));
}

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

void writeCsvFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error(kCannotWrite.arg(path, file.errorString()).toStdString());
  }
}
