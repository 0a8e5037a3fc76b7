/*
 * Picks the log's path from a name given, the current folder or the saved setting, in that order;
 * rememberLogFile writes the setting that startFile reads at a later start.
 */
#include "log_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "log_path.h"

namespace {

const QString kLastFileKey = QStringLiteral("lastFile");

}  // namespace

QString logFileFor(const QString& given) {
  const QFileInfo info(given);
  if (info.isDir() && info.fileName() != logFileName()) return logPathIn(given);
  return given;
}

QString startFile(const QString& argument) {
  // A named path is returned even if nothing exists there.
  if (!argument.isEmpty()) return QFileInfo(logFileFor(argument)).absoluteFilePath();
  const QString here = logPathIn(QDir::currentPath());
  if (QFileInfo::exists(here)) return here;
  const QString last = QSettings().value(kLastFileKey).toString();
  if (!last.isEmpty() && QFileInfo::exists(last)) return last;
  return here;
}

void rememberLogFile(const QString& path) { QSettings().setValue(kLastFileKey, path); }
