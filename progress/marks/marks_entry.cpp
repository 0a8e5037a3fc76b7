/*
 * Finds printed papers in the answer store beside a folder and enters, corrects or withdraws their
 * marks there. Lookups read the store afresh through readAnswerStore, and each change opens an
 * AnswerStore for that one call, so nothing is cached between calls. Failures found here, and each
 * StoreError from a change, leave as std::runtime_error carrying a complete sentence for the user.
 */
#include "marks_entry.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <stdexcept>

#include "kept_match.h"
#include "log_format.h"

namespace {

const QString kNotACode = QStringLiteral(
    "“%1”不是试卷上的编号：编号印在试卷的标题里，是“纸-”和四个字母或数字，如 纸-7K2Q。");
const QString kFullStop = QStringLiteral("。");
const QString kNeverPrinted =
    QStringLiteral("这个孩子的答题记录里没有 %1 这张试卷：请看看编号是否抄对，或者换一个孩子。");
const QString kNotANumber =
    QStringLiteral("“%1”不是题号：错的题要写成用逗号隔开的题号，如 3,7,12。");
const QString kNoSuchQuestion = QStringLiteral("这张试卷只有 %1 道题，没有第 %2 题。");
const QString kEntered = QStringLiteral("%1 已录入：%2 道题错了 %3 道，成绩 %4。");
const QString kCorrected = QStringLiteral("%1 已改正：%2 道题错了 %3 道，成绩 %4。");
const QString kWithdrawn = QStringLiteral("%1 的成绩已撤回，它不再计入。");

std::filesystem::path storeOf(const QString& folder) {
  return QFile::encodeName(answerStoreBeside(folder)).toStdString();
}

// Being noreturn lets findPrintedPaper() end in a call to it without a return statement.
[[noreturn]] void fail(const QString& sentence) {
  throw std::runtime_error(sentence.toStdString());
}

// The store's clause finished as a sentence.
[[noreturn]] void failStore(const std::exception& e) {
  fail(QString::fromUtf8(e.what()) + kFullStop);
}

// Fills in the code, the number of questions, the number wrong and the score: 10 questions with 2
// wrong give 100.0 * 8 / 10 = 80. A paper without questions scores 0 instead of dividing by zero.
// The wrong count is the size of marks.wrong, so a position listed twice would count twice.
QString said(const QString& text, const PrintedPaper& paper, const PaperMarks& marks) {
  const int count = static_cast<int>(paper.questions.size());
  const int wrong = static_cast<int>(marks.wrong.size());
  return text.arg(QString::fromStdString(paper.code))
      .arg(count)
      .arg(wrong)
      .arg(QString::fromStdString(formatScore(count == 0 ? 0 : 100.0 * (count - wrong) / count)));
}

}  // namespace

std::vector<PrintedPaper> printedPapersIn(const QString& folder) {
  StoreContents store = readAnswerStore(storeOf(folder));
  // A folder that has no store yet is not an error; any other problem is thrown with the store's
  // own message.
  if (store.problem != StoreProblem::kNone && store.problem != StoreProblem::kNoStore)
    fail(QString::fromStdString(store.message) + kFullStop);
  // A member of a local is not moved on return by itself; std::move saves copying the list.
  return std::move(store.printed);
}

PrintedPaper findPrintedPaper(const QString& folder, const QString& typedCode) {
  // Papers are compared by the normalised code, so "7k2q" finds 纸-7K2Q. An unusable code is quoted
  // back as typed, less the spaces around it.
  const std::optional<std::string> code = normalPaperCode(typedCode.toStdString());
  if (!code) fail(kNotACode.arg(typedCode.trimmed()));
  for (PrintedPaper& paper : printedPapersIn(folder))
    if (paper.code == *code) return std::move(paper);
  fail(kNeverPrinted.arg(QString::fromStdString(*code)));
}

// Returns the positions sorted and without repeats: "7, 3、7" with a count of 10 gives {3, 7}. The
// first part that is no number, or lies outside 1 to count, throws.
std::vector<int> wrongPositions(const QString& text, int count) {
  std::vector<int> wrong;
  static const QRegularExpression kSeparators(QStringLiteral("[,，、\\s]+"));
  for (const QString& part : text.split(kSeparators, Qt::SkipEmptyParts)) {
    bool ok = false;
    const int n = part.toInt(&ok);
    if (!ok) fail(kNotANumber.arg(part));
    if (n < 1 || n > count) fail(kNoSuchQuestion.arg(count).arg(part));
    if (std::find(wrong.begin(), wrong.end(), n) == wrong.end()) wrong.push_back(n);
  }
  std::sort(wrong.begin(), wrong.end());
  return wrong;
}

QString enterPaperMarks(const QString& folder, const PrintedPaper& paper, const PaperMarks& marks,
                        std::chrono::system_clock::time_point now) {
  try {
    // The store takes the time as milliseconds since the epoch.
    AnswerStore(storeOf(folder))
        .enterMarks(
            paper.code, marks,
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
  } catch (const StoreError& e) {
    failStore(e);
  }
  // Reached only once the store has taken the marks, as failStore() does not return.
  return said(kEntered, paper, marks);
}

QString correctPaperMarks(const QString& folder, const PrintedPaper& paper,
                          const PaperMarks& marks) {
  try {
    AnswerStore(storeOf(folder)).correctMarks(paper.code, marks);
  } catch (const StoreError& e) {
    failStore(e);
  }
  return said(kCorrected, paper, marks);
}

QString withdrawPaperMarks(const QString& folder, const PrintedPaper& paper) {
  try {
    AnswerStore(storeOf(folder)).withdrawMarks(paper.code);
  } catch (const StoreError& e) {
    failStore(e);
  }
  return kWithdrawn.arg(QString::fromStdString(paper.code));
}

std::optional<KeptPaper> enteredMarksOf(const QString& folder, const PrintedPaper& paper) {
  if (paper.enteredPaper == 0) return std::nullopt;
  StoreContents store = readAnswerStore(storeOf(folder));
  // Looks among the set-aside papers too. Going through pointers lets the match be moved out of
  // the list instead of copied.
  for (std::vector<KeptPaper>* papers : {&store.papers, &store.setAside})
    for (KeptPaper& kept : *papers)
      if (kept.id == paper.enteredPaper) return std::move(kept);
  return std::nullopt;
}

QString dayOf(std::int64_t ms) {
  const std::string line =
      LogTime::localAt(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms))).text();
  // Keeps what comes before the first space, which is the day; without a space the whole text
  // would be returned.
  return QString::fromStdString(line.substr(0, line.find(' ')));
}
