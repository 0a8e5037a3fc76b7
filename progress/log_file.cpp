/*
 * Picks the log the progress book opens on and keeps, in QSettings, the two memories that choice
 * falls back on. startFile tries its sources in order and stops at the first that fits; the
 * remember functions write the keys it reads on the next start.
 */
#include "log_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

#include "log_path.h"

namespace {

const QString kLastFileKey = QStringLiteral("lastFile");
const QString kLastChildKey = QStringLiteral("lastChildFolder");  // a child is its folder

}  // namespace

QString logFileFor(const QString& given) {
  const QFileInfo info(given);
  if (info.isDir() && info.fileName() != logFileName()) return logPathIn(given);
  return given;
}

QString startFile(const QString& argument, const std::vector<Child>& children) {
  if (!argument.isEmpty()) return QFileInfo(logFileFor(argument)).absoluteFilePath();
  // A family's book opens on a child, never on the empty folder it happens to start in.
  if (!children.empty()) {
    // Both sides are cleaned before comparing, so a stored "/home/a/" still matches a child listed
    // as "/home/a".
    const QString last = QDir::cleanPath(QSettings().value(kLastChildKey).toString());
    const auto shown = std::find_if(children.begin(), children.end(), [&last](const Child& c) {
      return QDir::cleanPath(c.folder) == last;
    });
    return logPathIn(shown != children.end() ? shown->folder : children.front().folder);
  }
  const QString here = logPathIn(QDir::currentPath());
  if (QFileInfo::exists(here)) return here;
  const QString last = QSettings().value(kLastFileKey).toString();
  // A remembered log that has since been deleted or moved is passed over.
  if (!last.isEmpty() && QFileInfo::exists(last)) return last;
  return here;
}

void rememberLogFile(const QString& path) { QSettings().setValue(kLastFileKey, path); }

void rememberChildShown(const Child& child) {
  QSettings settings;
  // Settings are written only when the child differs from the stored one.
  if (settings.value(kLastChildKey).toString() != child.folder)
    settings.setValue(kLastChildKey, child.folder);
}
