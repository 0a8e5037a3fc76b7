#include "log_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "log_format.h"

namespace {

const QString kLogName = QString::fromUtf8(kLogFileName.data(), kLogFileName.size());
const QString kLastFileKey = QStringLiteral("lastFile");

}  // namespace

QString logFileIn(const QString& folder) { return QDir(folder).filePath(kLogName); }

QString logFileFor(const QString& given) {
  const QFileInfo info(given);
  if (info.isDir() && info.fileName() != kLogName) return logFileIn(given);
  return given;
}

QString startFile(const QString& argument) {
  if (!argument.isEmpty()) return QFileInfo(logFileFor(argument)).absoluteFilePath();
  const QString here = QDir::current().absoluteFilePath(kLogName);
  if (QFileInfo::exists(here)) return here;
  const QString last = QSettings().value(kLastFileKey).toString();
  if (!last.isEmpty() && QFileInfo::exists(last)) return last;
  return here;
}

void rememberLogFile(const QString& path) { QSettings().setValue(kLastFileKey, path); }
