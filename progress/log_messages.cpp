/*
 * Turns the outcome of a read into the lines shown to the user. The problem, if there is one,
 * comes first; remarks on encoding, skipped lines and a cancelled read follow only when there was
 * no problem or some papers were read despite it.
 */
#include "log_messages.h"

#include "system_errors.h"

namespace {

const QString kSkipped = QStringLiteral("有 %1 行无法识别，已跳过");
const QString kNoPermission = QStringLiteral("无法读取 %1：没有读取权限。");
const QString kFolder = QStringLiteral("无法读取 %1：这是一个文件夹，不是练习记录文件。");
const QString kNotAFile = QStringLiteral("无法读取 %1：这不是一个普通文件。");
const QString kReadError = QStringLiteral("读取 %1 时出错：%2");
const QString kUtf8 =
    QStringLiteral("这个文件是 UTF-8 编码的（算灵宝写的是 GBK），已按 UTF-8 读取。");
const QString kCancelled = QStringLiteral("读取已中止，只显示了读到的部分。");
const QString kNothingRecognised =
    QStringLiteral("%1 里没有一份能识别的试卷：它看来不是算灵宝的练习记录。");

}  // namespace

bool logUnreadable(const LogContents& log) {
  // A missing file counts as an empty log, and a read that failed after yielding papers still
  // counts as readable.
  return log.problem != LogProblem::kNone && log.problem != LogProblem::kNotFound &&
         log.papers.empty();
}

QStringList logMessages(const QString& path, const LogContents& log) {
  QStringList lines;
  switch (log.problem) {
    case LogProblem::kNone:
      break;
    case LogProblem::kNotFound:
      lines << kEmptyLog;
      return lines;
    case LogProblem::kNoPermission:
      lines << kNoPermission.arg(path);
      break;
    case LogProblem::kFolder:
      lines << kFolder.arg(path);
      break;
    case LogProblem::kNotAFile:
      lines << kNotAFile.arg(path);
      break;
    case LogProblem::kReadError:
      // Both values go into one arg() call, so a "%2" inside the path is not taken for the place
      // of the reason.
      lines << kReadError.arg(path, QString::fromStdString(errnoReason(log.errorCode)));
      break;
  }
  if (log.problem != LogProblem::kNone && log.papers.empty()) return lines;
  if (log.utf8) lines << kUtf8;
  if (log.papers.empty()) {
    // Without papers, skipped lines tell a foreign file from an empty one: 12 skipped lines give
    // kNothingRecognised and then kSkipped with 12.
    lines << (log.skippedLines == 0 ? kEmptyLog : kNothingRecognised.arg(path));
  }
  if (log.skippedLines > 0) lines << kSkipped.arg(log.skippedLines);
  if (log.cancelled) lines << kCancelled;
  return lines;
}
