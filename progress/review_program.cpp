/*
 * Finds the review program and starts it as a process of its own. startReview searches only when
 * the caller names no program, and both a failed search and a failed start end in a
 * std::runtime_error whose text is meant for the user.
 */
#include "review_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

#include "system_errors.h"

namespace {

const QString kProgram = QStringLiteral("suanlingbao");
const QString kBuildSibling = QStringLiteral("../ui");
const QString kNoReviewProgram = QStringLiteral(
    "无法启动错题复习：找不到算灵宝（suanlingbao），它不在成绩册旁边，也不在 PATH 里。");
const QString kCannotStartReview = QStringLiteral("无法启动错题复习（%1）：%2");

// Qt's reason reads like "execve: Permission denied": the system's part in Chinese.
QString reasonOf(const QProcess& process) {
  // Takes the part after the last colon and space, or the whole text when there is none. If the
  // translation hands it back unchanged, Qt's full reason is kept, so the name of the failing call
  // is not lost.
  const QString reason = process.errorString();
  const QString system = reason.section(QStringLiteral(": "), -1);
  const std::string chinese = reasonInChinese(system.toStdString());
  return chinese == system.toStdString() ? reason : QString::fromStdString(chinese);
}

// The file test matters because directories usually carry the executable bit too.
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
  // Returns an empty string when PATH has no match, which startReview reports as not found.
  return QStandardPaths::findExecutable(kProgram);
}

void startReview(QString program, const QStringList& arguments, const QString& logFolder) {
  if (program.isEmpty()) program = findReviewProgram(QCoreApplication::applicationDirPath());
  if (program.isEmpty()) throw std::runtime_error(kNoReviewProgram.toStdString());
  QProcess review;
  review.setProgram(program);
  review.setArguments(arguments);
  review.setWorkingDirectory(logFolder);
  // With the null device as input, the review cannot read from the terminal the progress book was
  // started in.
  review.setStandardInputFile(QProcess::nullDevice());
  // Detached, so the review outlives both this local QProcess and the progress book.
  if (!review.startDetached()) {
    throw std::runtime_error(
        kCannotStartReview.arg(QDir::toNativeSeparators(program), reasonOf(review)).toStdString());
  }
}
