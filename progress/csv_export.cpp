#include "csv_export.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "fluency.h"
#include "kept_match.h"
#include "log_file.h"
#include "log_path.h"
#include "mistake_columns.h"
#include "paper_texts.h"

namespace {

const QByteArray kBom = "\xEF\xBB\xBF";
const QByteArray kLineEnd = "\r\n";
const MistakeColumn kMistakeColumns[] = {
    MistakeColumn::kQuestion,  MistakeColumn::kAnswer,     MistakeColumn::kState,
    MistakeColumn::kBox,       MistakeColumn::kDue,        MistakeColumn::kEarliestLearned,
    MistakeColumn::kLearnedOn, MistakeColumn::kTimesWrong, MistakeColumn::kLastTyped};
const QString kDueState = QStringLiteral("该复习");
const QString kWaitingState = QStringLiteral("等待");
const QString kLearnedState = QStringLiteral("已学会");
// The headers of the papers CSV before its 类型 column, of the mistakes CSV before it listed
// learned items and before its 盒子 was called 轮次: such files are still ours.
const QByteArray kEarlierHeaders[] = {
    kBom +
        QStringLiteral("日期时间,题量,步数,运算,成绩,用时,用时（秒）,每题用时,错题,每分钟正确数字")
            .toUtf8() +
        kLineEnd,
    kBom + QStringLiteral("题目,正确答案,盒子,下次复习,错的次数,最近写的").toUtf8() + kLineEnd,
    kBom +
        QStringLiteral("题目,正确答案,状态,盒子,下次复习,最早学会,学会的日子,错的次数,最近写的")
            .toUtf8() +
        kLineEnd};
const QString kCannotWrite = QStringLiteral("无法写入 %1：%2");
const QString kIsRecord =
    QStringLiteral("不能写入 %1：它就是正在读的%2，写进去会把里面的记录全部换掉。");
const QString kLogRecord = QStringLiteral("练习记录 %1");
const QString kStoreRecord = QStringLiteral("答题记录 %1");
const QString kSideRecord = QStringLiteral("答题记录的附属文件 %1");
const QString kNotRegular = QStringLiteral("不能写入 %1：它是%2，不是普通文件，导出只写普通文件。");
const QString kFolderKind = QStringLiteral("一个文件夹");
const QString kDeviceKind = QStringLiteral("一个设备");
const QString kPipeKind = QStringLiteral("一个管道");
const QString kOtherKind = QStringLiteral("一个特殊文件");
const QString kNotOurCsv = QStringLiteral(
    "不能写入 %1：这个文件已经存在，却不是算灵宝导出的 "
    "CSV（可能是练习记录或答题记录的副本），请换一个"
    "文件名。");
const QString kStoreSideFiles[] = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                   QStringLiteral("-journal")};
// Names a slip of the command line most likely gives a record: an existing one of these is
// written over only when it is an export already.
const QString kRecordLikeSuffixes[] = {QStringLiteral(".txt"), QStringLiteral(".sqlite")};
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
    out +=
        csvLine({QString::fromStdString(item.question), QString::fromStdString(item.answer),
                 i < book.dueCount ? kDueState : kWaitingState, QString::number(item.box),
                 dayText(item.due), dayText(earliestLearnedDay(item, book.today)), QString(),
                 QString::number(item.timesWrong), typedField(lastTypedText(item).toStdString())});
  }
  for (const MistakeItem& item : book.learned)
    out += csvLine(
        {QString::fromStdString(item.question), QString::fromStdString(item.answer), kLearnedState,
         QString(), QString(), QString(), item.learnedOn ? dayText(*item.learnedOn) : QString(),
         QString::number(item.timesWrong), typedField(lastTypedText(item).toStdString())});
  return out;
}

namespace {

// Where a name leads once its symlinks are followed, as the saved file will be written there; the
// folder made canonical, the name kept, so a file not there yet compares too.
QString resolvedPath(const QString& path) {
  QFileInfo info(path);
  for (int depth = 0; depth < 64 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
  const QString folder = QDir(info.absolutePath()).canonicalPath();
  return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

std::optional<struct stat> statOf(const QString& path) {
  struct stat st {};
  if (stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return st;
}

QString recordKind(const QString& record) {
  const QString name = QFileInfo(record).fileName();
  if (name.endsWith(QStringLiteral(".sqlite"))) return kStoreRecord.arg(name);
  for (const QString& side : kStoreSideFiles)
    if (name.endsWith(side)) return kSideRecord.arg(name);
  return kLogRecord.arg(name);
}

QString fileKind(mode_t mode) {
  if (S_ISDIR(mode)) return kFolderKind;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return kDeviceKind;
  if (S_ISFIFO(mode)) return kPipeKind;
  return kOtherKind;
}

// Every export starts with its header line; a file that does not was never one of ours.
bool startsWithOurHeader(const QString& path) {
  const QByteArray headers[] = {papersCsv(LogContents{}, {}), answersCsv({}),
                                mistakesCsv(MistakeBook{}),   kEarlierHeaders[0],
                                kEarlierHeaders[1],           kEarlierHeaders[2]};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  qsizetype longest = 0;
  for (const QByteArray& h : headers) longest = std::max(longest, h.size());
  const QByteArray start = file.read(longest);
  return std::any_of(std::begin(headers), std::end(headers),
                     [&start](const QByteArray& h) { return start.startsWith(h); });
}

}  // namespace

QStringList recordFiles(const QString& log) {
  const QString store = answerStoreBeside(log);
  QStringList files{QFileInfo(log).absoluteFilePath(), store};
  for (const QString& side : kStoreSideFiles) files << store + side;
  const QString folderLog = logPathIn(QFileInfo(store).path());
  if (!files.contains(folderLog)) files << folderLog;
  return files;
}

QString exportRefusal(const QString& out, const QStringList& records) {
  const QString shown = QDir::toNativeSeparators(out);
  const std::optional<struct stat> target = statOf(out);
  const QString resolved = target ? QString() : resolvedPath(out);
  for (const QString& record : records) {
    // An existing file is compared by what it is (a hard link, a symlink, another spelling of
    // the path); a name not there yet by where it leads.
    const std::optional<struct stat> r = target ? statOf(record) : std::nullopt;
    const bool same = target ? r && r->st_dev == target->st_dev && r->st_ino == target->st_ino
                             : resolvedPath(record) == resolved;
    if (same) return kIsRecord.arg(shown, recordKind(record));
  }
  if (!target) return {};
  if (!S_ISREG(target->st_mode)) return kNotRegular.arg(shown, fileKind(target->st_mode));
  for (const QString& suffix : kRecordLikeSuffixes)
    if (out.endsWith(suffix, Qt::CaseInsensitive) && !startsWithOurHeader(out))
      return kNotOurCsv.arg(shown);
  return {};
}

void writeExportFile(const QString& path, const QByteArray& bytes, const QStringList& records) {
  if (const QString refused = exportRefusal(path, records); !refused.isEmpty())
    throw std::runtime_error(refused.toStdString());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    throw std::runtime_error(kCannotWrite.arg(path, file.errorString()).toStdString());
  // Asked again just before the file is put in place: it may have become something else while
  // the new one was written.
  if (const QString refused = exportRefusal(path, records); !refused.isEmpty()) {
    file.cancelWriting();
    throw std::runtime_error(refused.toStdString());
  }
  if (!file.commit())
    throw std::runtime_error(kCannotWrite.arg(path, file.errorString()).toStdString());
}
