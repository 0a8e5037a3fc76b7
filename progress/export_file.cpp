#include "export_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>

#include "csv_export.h"
#include "kept_match.h"
#include "log_path.h"
#include "report_page.h"
#include "system_errors.h"

namespace {

// Every refusal, whatever the file is: what the parent does next is the same, another name.
const QString kRefused = QStringLiteral(
    "不能写入 %1：这个文件不是算灵宝导出的 "
    "CSV、图表或报告（可能是练习记录、答题记录、设置或孩子名单），"
    "请换一个文件名。");
const QString kCannotWrite = QStringLiteral("无法写入 %1：%2");
const QString kReadOnly = QStringLiteral("它是只读的");
const QString kOtherOwner = QStringLiteral("它属于另一个用户");
const QString kStoreSideFiles[] = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                   QStringLiteral("-journal")};
// What a chart we saved says of itself, in a PNG text chunk; a PNG without it is someone else's.
const QString kChartKey = QStringLiteral("Software");
const QString kChartMark = QStringLiteral("suanlingbao-progress");
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
// A report we saved names us as its Creator in the information the PDF starts with; Qt writes it
// as UTF-16 with a byte order mark. Any other PDF is someone else's.
const QByteArray kPdfSignature("%PDF-");
constexpr qsizetype kPdfInfoBytes = 4096;

QByteArray reportCreatorEntry() {
  QByteArray entry("/Creator (\xfe\xff");
  for (const char c : QByteArray(kReportCreator)) entry.append('\0').append(c);
  return entry + ')';
}

// Where a name leads once its symlinks are followed, as the saved file will be written there; the
// folder made canonical, the name kept, so a file not there yet compares too.
QString resolvedPath(const QString& path) {
  QFileInfo info(path);
  for (int depth = 0; depth < 64 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
  const QString folder = QDir(info.absolutePath()).canonicalPath();
  return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

// An export of ours starts with one of our CSV headers, or is a PNG carrying our mark. A file
// that cannot be read is not known to be ours.
bool isOurExport(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QList<QByteArray> headers = ourCsvHeaders();
  qsizetype longest = kPngSignature.size();
  for (const QByteArray& h : headers) longest = std::max(longest, h.size());
  const QByteArray start = file.read(longest);
  if (std::any_of(headers.begin(), headers.end(),
                  [&start](const QByteArray& h) { return start.startsWith(h); }))
    return true;
  if (start.startsWith(kPdfSignature) && file.seek(0))
    return file.read(kPdfInfoBytes).contains(reportCreatorEntry());
  if (!start.startsWith(kPngSignature) || !file.seek(0)) return false;
  QImageReader reader(&file, "PNG");
  return reader.text(kChartKey) == kChartMark;
}

// Qt's reason, in the words of the sentence around it.
QString reasonOf(const QFileDevice& file) {
  return QString::fromStdString(reasonInChinese(file.errorString().toStdString()));
}

// Read-only is kept, for root too: root goes by the owner's write bit, anyone else by access().
bool readOnly(const QString& path, const struct stat& st) {
  if (geteuid() == 0) return (st.st_mode & S_IWUSR) == 0;
  return access(QFile::encodeName(path).constData(), W_OK) != 0;
}

// The new file gets the old one's owner and group (root replacing a user's export); false when
// the old one is another user's and cannot be given back to them.
bool giveOwnerBack(QSaveFile& file, const struct stat& old) {
  if (old.st_uid == geteuid() && old.st_gid == getegid()) return true;
  return fchown(file.handle(), old.st_uid, old.st_gid) == 0 || old.st_uid == geteuid();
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

QByteArray chartPng(const QImage& image) {
  QImage marked = image;
  marked.setText(kChartKey, kChartMark);
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !marked.save(&buffer, "PNG")) return {};
  return png;
}

QString exportRefusal(const QString& out, const QStringList& records) {
  const QString refused = kRefused.arg(QDir::toNativeSeparators(out));
  const QByteArray name = QFile::encodeName(out);
  struct stat st {};
  if (stat(name.constData(), &st) == 0)
    return S_ISREG(st.st_mode) && isOurExport(out) ? QString() : refused;
  // Only a name that is plainly not there is made: not one we may not look at, nor a link that
  // leads nowhere (it would put the file where the link points, or replace the link).
  if (errno != ENOENT) return refused;
  if (struct stat link{}; lstat(name.constData(), &link) == 0) return refused;
  const QString resolved = resolvedPath(out);
  for (const QString& record : records)
    if (resolvedPath(record) == resolved) return refused;
  // A -wal, -shm or -journal beside a file would be read by SQLite as part of that database.
  for (const QString& side : kStoreSideFiles)
    if (resolved.endsWith(side) && QFileInfo::exists(resolved.chopped(side.size()))) return refused;
  return {};
}

void writeExportFile(const QString& path, const QByteArray& bytes, const QStringList& records) {
  if (const QString refused = exportRefusal(path, records); !refused.isEmpty())
    throw std::runtime_error(refused.toStdString());
  const QString shown = QDir::toNativeSeparators(path);
  // One of ours is there: a read-only one stays as it is.
  std::optional<struct stat> existing;
  if (struct stat st{}; stat(QFile::encodeName(path).constData(), &st) == 0) {
    if (readOnly(path, st))
      throw std::runtime_error(kCannotWrite.arg(shown, kReadOnly).toStdString());
    existing = st;
  }
  // The new file is written beside the old one and renamed over it, with the old one's mode.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    throw std::runtime_error(kCannotWrite.arg(shown, reasonOf(file)).toStdString());
  if (existing && !giveOwnerBack(file, *existing)) {
    file.cancelWriting();
    throw std::runtime_error(kCannotWrite.arg(shown, kOtherOwner).toStdString());
  }
  // Asked again just before the file is put in place: it may have become something else while
  // the new one was written.
  if (const QString refused = exportRefusal(path, records); !refused.isEmpty()) {
    file.cancelWriting();
    throw std::runtime_error(refused.toStdString());
  }
  if (!file.commit())
    throw std::runtime_error(kCannotWrite.arg(shown, reasonOf(file)).toStdString());
}
