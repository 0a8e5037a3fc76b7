/*
 * Reads a small key=value file strictly and rewrites it whole. parse() turns the file into a
 * Parsed: a task, the lines that are not its own, or the reason the file is left alone. The
 * constructor takes its state from one such reading and reports trouble through state() and
 * problem() instead of throwing. save() locks the folder, parses again, asks replaceBar(), and
 * then hands the text from compose() to replaceFile(). The lock has to come before the second
 * reading, or lines written in between by another program would be lost.
 */
#include "daily_task_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "folder_lock.h"
#include "kept_file.h"
#include "system_errors.h"

const QString DailyTaskFile::kFileName = QStringLiteral("每日任务.ini");

namespace {

const QString kHeading = QStringLiteral("[算灵宝每日任务]");
const QString kVersionKey = QStringLiteral("version");
constexpr int kVersion = 1;
// parse() reads one byte more than this, so a file that is too long shows itself without being
// read whole.
constexpr qint64 kMaxBytes = 64 * 1024;
// Both the bound parse() accepts and the one save() clamps to; if they differed, a saved file
// could be refused at the next reading.
constexpr int kMostNewPapers = 9;

const QString kNewPapersKey = QStringLiteral("newPapers");
const QString kReviewKey = QStringLiteral("review");
const QString kDailyKey = QStringLiteral("daily");
// The weekdays as digits, 1 Monday to 7 Sunday, e.g. "135".
const QString kWeekdaysKey = QStringLiteral("weekdays");

// %1: the file.
const QString kUnreadable = QStringLiteral("%1 读不出来，算灵宝不会改动它");
const QString kNotOurs = QStringLiteral("%1 不是算灵宝的每日任务，算灵宝不会改动它");
const QString kReadOnly = QStringLiteral("%1 是只读的，每日任务没有保存");
const QString kOthers = QStringLiteral("%1 是另一个用户的文件，每日任务没有保存");
const QString kNotSaved = QStringLiteral("每日任务没能保存到 %1：%2");
const QString kBusy = QStringLiteral("%1 正在被另一个窗口保存，请稍后再试");

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

constexpr auto kLockWait = std::chrono::seconds(5);

// task and kept count only with kRead, problem only with kLeftAlone. A default Parsed stands for a
// missing file.
struct Parsed {
  DailyTaskFile::State state = DailyTaskFile::State::kNoFile;
  DailyTask task;
  QStringList kept;
  QString problem;
};

Parsed leftAlone(const QString& why) {
  Parsed p;
  p.state = DailyTaskFile::State::kLeftAlone;
  p.problem = why;
  return p;
}

// Exactly "0" or "1"; "true" or "01" is refused and flag keeps its value.
bool readFlag(const QString& text, bool& flag) {
  if (text != QStringLiteral("0") && text != QStringLiteral("1")) return false;
  flag = text == QStringLiteral("1");
  return true;
}

// The order of the digits is free but a repeated one is refused: "135" and "531" both set indexes
// 0, 2 and 4, "115" fails. Empty text is valid and means no weekday. days is assigned only once
// the whole text has passed.
bool readWeekdays(const QString& text, std::array<bool, 7>& days) {
  std::array<bool, 7> read{};
  for (QChar c : text) {
    const int d = c.digitValue();
    if (d < 1 || d > 7 || read[d - 1]) return false;
    read[d - 1] = true;
  }
  days = read;
  return true;
}

Parsed parse(const QString& file) {
  const QFileInfo info(file);
  // exists() follows links, so a link whose target is gone must be told apart here: it goes on to
  // fail at open() and is left alone, not taken as no file.
  if (!info.exists() && !info.isSymLink()) return {};
  if (info.isDir()) return leftAlone(kNotOurs.arg(shown(file)));
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return leftAlone(kUnreadable.arg(shown(file)));
  const QByteArray bytes = in.read(kMaxBytes + 1);
  if (in.error() != QFileDevice::NoError) return leftAlone(kUnreadable.arg(shown(file)));
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  if (bytes.size() > kMaxBytes || utf8.hasError()) return leftAlone(kNotOurs.arg(shown(file)));
  QStringList lines = text.split('\n');
  // The final line end leaves one empty string after the split. An empty file is nothing but that
  // string, so it ends up without a heading and is left alone.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (lines.isEmpty() || lines.first().trimmed() != kHeading)
    return leftAlone(kNotOurs.arg(shown(file)));

  Parsed p;
  p.state = DailyTaskFile::State::kRead;
  // Turns false at the first further [section] line and never back. From there on non-blank lines
  // are kept unread, so a key of the same name in another section cannot change the task.
  bool ownSection = true;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    QString line = lines.at(i);
    if (line.endsWith('\r')) line.chop(1);
    const QString bare = line.trimmed();
    // Blank lines are not kept, so they disappear at the next save.
    if (bare.isEmpty()) continue;
    if (bare.startsWith('[') && bare.endsWith(']')) ownSection = false;
    const qsizetype equals = line.indexOf('=');
    if (!ownSection || bare.startsWith(';') || bare.startsWith('#')) {
      p.kept << line;
      continue;
    }
    // Inside the own section a line without '=', or with nothing before it, marks the whole file
    // as not ours.
    if (equals <= 0) return leftAlone(kNotOurs.arg(shown(file)));
    const QString name = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    bool ok = true;
    if (name == kVersionKey) {
      const int version = value.toInt(&ok);
      // A higher version is left alone, since rewriting it as version 1 could spoil it. A file
      // with no version line is accepted.
      if (ok && version > kVersion) return leftAlone(kNotOurs.arg(shown(file)));
      ok = ok && version >= 1;
    } else if (name == kNewPapersKey) {
      const int count = value.toInt(&ok);
      // Comparing with the number written back refuses other spellings such as "03" or "+3".
      ok = ok && count >= 0 && count <= kMostNewPapers && value == QString::number(count);
      if (ok) p.task.newPapers = count;
    } else if (name == kReviewKey) {
      ok = readFlag(value, p.task.review);
    } else if (name == kDailyKey) {
      ok = readFlag(value, p.task.daily);
    } else if (name == kWeekdaysKey) {
      ok = readWeekdays(value, p.task.weekdays);
    } else {
      p.kept << line;
    }
    if (!ok) return leftAlone(kNotOurs.arg(shown(file)));
  }
  return p;
}

// The own keys come first and the kept lines follow in their old order, so unknown keys still
// stand before any other section and are read as the own section's next time. Monday, Wednesday
// and Friday give "weekdays=135"; no day gives "weekdays=", which readWeekdays() accepts.
QByteArray compose(const DailyTask& task, const QStringList& kept) {
  QString days;
  for (int d = 0; d < 7; ++d)
    if (task.weekdays[d]) days += QString::number(d + 1);
  QStringList lines{kHeading,
                    kVersionKey + '=' + QString::number(kVersion),
                    kNewPapersKey + '=' + QString::number(task.newPapers),
                    kReviewKey + '=' + QString::number(task.review ? 1 : 0),
                    kDailyKey + '=' + QString::number(task.daily ? 1 : 0),
                    kWeekdaysKey + '=' + days};
  lines << kept;
  return (lines.join('\n') + '\n').toUtf8();
}

}  // namespace

DailyTaskFile::DailyTaskFile(const QString& folder) : file_(QDir(folder).filePath(kFileName)) {
  const Parsed p = parse(file_);
  state_ = p.state;
  if (state_ == State::kRead) task_ = p.task;
  problem_ = p.problem;
}

void DailyTaskFile::save(const DailyTask& given) {
  // The book and another copy of it may save at once: read again under the lock.
  const FolderLock lock(QFile::encodeName(QFileInfo(file_).absolutePath()).constData(), kLockWait);
  if (lock.error() == EWOULDBLOCK) throw std::runtime_error(kBusy.arg(shown(file_)).toStdString());
  if (lock.error() != 0)
    throw std::runtime_error(
        kNotSaved.arg(shown(file_), QString::fromStdString(errnoReason(lock.error())))
            .toStdString());
  // Only the kept lines and the state are used from this reading; the task on disk is replaced by
  // the given one. A missing file has no kept lines and is simply created.
  const Parsed now = parse(file_);
  if (now.state == State::kLeftAlone) {
    state_ = State::kLeftAlone;
    problem_ = now.problem;
    throw std::runtime_error(problem_.toStdString());
  }
  // Replacing by rename needs write permission on the folder, not on the file, so a read-only file
  // would be replaced without complaint if this were not asked first.
  const ReplaceBar bar = replaceBar(file_);
  if (bar == ReplaceBar::kReadOnly)
    throw std::runtime_error(kReadOnly.arg(shown(file_)).toStdString());
  if (bar == ReplaceBar::kOthers) throw std::runtime_error(kOthers.arg(shown(file_)).toStdString());
  DailyTask task = given;
  task.newPapers = std::clamp(task.newPapers, 0, kMostNewPapers);
  // The mode for a file made anew, narrowed by the umask; an existing file's mode is carried over
  // by replaceFile().
  constexpr mode_t kAnyone = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  if (const int err = replaceFile(file_, compose(task, now.kept), kAnyone); err != 0)
    throw std::runtime_error(
        kNotSaved.arg(shown(file_), QString::fromStdString(errnoReason(err))).toStdString());
  // Set only after the file is in place, so a failed write leaves the task in memory as it was.
  task_ = task;
  state_ = State::kRead;
}

DailyTask dailyTaskOf(const QString& folder) {
  const DailyTaskFile file(folder);
  return file.state() == DailyTaskFile::State::kRead ? file.task() : DailyTask{.newPapers = 0};
}
