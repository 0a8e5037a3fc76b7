/*
 * Records papers in the answer store as they are printed and hands back the code each was given.
 * keepStackPapers() titles a stack's papers, passes them to keepPrintedPapers() and copies the
 * codes into the stack for the headings. A store failure is carried in KeptPrint, so printing can
 * go on, and becomes an exception only when reportUnkept() is called afterwards.
 */
#include "printed_keep.h"

#include <QFile>
#include <stdexcept>

#include "answer_store.h"
#include "kept_match.h"

namespace {
const QString kUnkept =
    QStringLiteral("试卷已经印好，但没能记在答题记录里（%1），它的成绩不能录入。");
}  // namespace

KeptPrint keepPrintedPapers(const QString& folder, const std::vector<PaperToPrint>& papers,
                            std::chrono::system_clock::time_point now) {
  KeptPrint kept;
  // One empty code per paper from the start, so codes matches papers by index on the early returns
  // too.
  for (std::size_t i = 0; i < papers.size(); ++i) kept.codes << QString();
  if (folder.isEmpty() || papers.empty()) return kept;
  std::vector<PrintedPaper> printed;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  for (const PaperToPrint& paper : papers) {
    PrintedPaper p;
    p.title = paper.title.toStdString();
    p.printedAtMs = ms.count();
    // value() yields an empty string where answers is shorter than questions.
    for (qsizetype q = 0; q < paper.questions.size(); ++q)
      p.questions.push_back(
          {paper.questions[q].toStdString(), paper.answers.value(q).toStdString()});
    printed.push_back(std::move(p));
  }
  try {
    AnswerStore(QFile::encodeName(answerStoreBeside(folder)).toStdString()).keepPrinted(printed);
  } catch (const std::exception& e) {
    kept.problem = QString::fromUtf8(e.what());
    return kept;
  }
  // The codes are read from printed after the call, since the records had none when they were
  // built.
  for (std::size_t i = 0; i < printed.size(); ++i)
    kept.codes[static_cast<qsizetype>(i)] = QString::fromStdString(printed[i].code);
  return kept;
}

KeptPrint keepStackPapers(const QString& folder, std::vector<StackedPaper>& papers, QDate day) {
  std::vector<PaperToPrint> toKeep;
  for (std::size_t i = 0; i < papers.size(); ++i)
    toKeep.push_back(
        {stackHeading(static_cast<int>(i) + 1, day), papers[i].questions, papers[i].answers});
  const KeptPrint kept = keepPrintedPapers(folder, toKeep);
  // After a failure this sets every code to empty.
  for (std::size_t i = 0; i < papers.size(); ++i)
    papers[i].code = kept.codes.value(static_cast<qsizetype>(i));
  return kept;
}

void reportUnkept(const KeptPrint& kept) {
  if (!kept.problem.isEmpty()) throw std::runtime_error(kUnkept.arg(kept.problem).toStdString());
}
