#include "review_program.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kProgram = QStringLiteral("suanlingbao");
const QString kBuildSibling = QStringLiteral("../ui");

bool runnable(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

}  // namespace

QString findReviewProgram(const QString& progressBookDir) {
  const QDir here(progressBookDir);
  for (const QString& candidate :
       {here.filePath(kProgram), here.filePath(kBuildSibling + '/' + kProgram)}) {
    if (runnable(candidate)) return QFileInfo(candidate).absoluteFilePath();
  }
  return QStandardPaths::findExecutable(kProgram);
}
