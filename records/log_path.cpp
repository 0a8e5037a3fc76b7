/*
 * Builds a folder's log path from the shared UTF-8 file name.
 */
#include "log_path.h"

#include <QDir>

#include "log_format.h"

QString logFileName() { return QString::fromUtf8(kLogFileName.data(), kLogFileName.size()); }

QString logPathIn(const QString& folder) { return QDir(folder).filePath(logFileName()); }
