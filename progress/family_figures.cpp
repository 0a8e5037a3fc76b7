/*
 * Turns one child's folder into the figures of a row in two steps. readChildRecords does the
 * reading of log, answers and task and can be cancelled; familyFigures then works from those
 * records and the time it is given. Trouble travels in the problem text rather than as an
 * exception raised here, and figures that could not be worked out keep their defaults.
 */
#include "family_figures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>

#include "answer_store.h"
#include "child_folder.h"
#include "daily_task_file.h"
#include "kept_match.h"
#include "local_day.h"
#include "log_path.h"
#include "mistake_book.h"
#include "paper_table_model.h"
#include "paper_texts.h"

namespace {

const QString kLastPaper = QStringLiteral("%1 · 成绩 %2");
const QString kFolderGone = QStringLiteral("找不到文件夹 %1");
const QString kLogUnread = QStringLiteral("练习记录读不出来");
const QString kAnswersUnread = QStringLiteral("答题记录读不出来");
constexpr int kLearnedDays = 30;

// Goes through Qt's file name encoding, so a folder with a Chinese name is opened under the same
// bytes Qt uses.
std::filesystem::path fsPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace

ChildRecords readChildRecords(const Child& child, const std::atomic<bool>* cancel) {
  ChildRecords records;
  if (folderMissing(child.folder)) {
    records.problem = kFolderGone.arg(QDir::toNativeSeparators(child.folder));
    return records;
  }
  LogReadOptions options;
  options.cancel = cancel;
  records.log = readExerciseLog(fsPath(logPathIn(child.folder)), options);
  // A cancelled read returns a log that may be cut short and no answers, and nothing in the result
  // says so: the caller has to look at its own flag.
  if (cancel != nullptr && cancel->load()) return records;
  records.store = readAnswerStore(fsPath(answerStoreBeside(child.folder)));
  records.task = dailyTaskOf(child.folder);
  return records;
}

FamilyFigures familyFigures(const ChildRecords& records,
                            std::chrono::system_clock::time_point now) {
  FamilyFigures f;
  if (!records.problem.isEmpty()) {
    f.problem = records.problem;
    return f;
  }

  // A folder without a log yet is a child who has not started: no papers, nothing to say.
  LogContents log = records.log;
  // An unreadable log is noted but does not end the work: whatever papers were read still count
  // below.
  if (log.problem != LogProblem::kNone && log.problem != LogProblem::kNotFound)
    f.problem = kLogUnread;
  // Paired with the store and marked as the book's own table is: a paper set aside counts nowhere.
  const KeptDetails kept = keptDetails(log, records.store);
  std::erase_if(log.papers, [](const LogPaper& paper) { return paper.setAside; });
  f.anyPaper = !log.papers.empty();
  // A paper drawn later and left unfinished does not hide the one handed in before it.
  const LogPaper* last = nullptr;
  for (const LogPaper& paper : log.papers)
    if (firstScore(paper) && (last == nullptr || last->when < paper.when)) last = &paper;
  if (last != nullptr) f.lastPaper = kLastPaper.arg(dateText(*last), scoreText(*firstScore(*last)));

  const std::int64_t wallNow = LogTime::localAt(now).wallSeconds();
  double scores = 0;
  for (const LogPaper& paper : log.papers) {
    // Both sides are wall-clock seconds, the scale the log's own times are turned into.
    if (!PaperRangeFilter::inRange(paper.when.wallSeconds(), PaperRange::kLast7Days, wallNow))
      continue;
    if (const std::optional<double> score = firstScore(paper)) {
      scores += *score;
      ++f.papersThisWeek;
    } else {
      ++f.unfinishedThisWeek;
    }
  }
  // Unfinished papers are counted apart and do not lower the mean: 90, 80 and one unfinished give
  // 170 / 2 = 85. With no scored paper the mean stays unset instead of dividing by zero.
  if (f.papersThisWeek > 0) f.meanScoreThisWeek = scores / f.papersThisWeek;

  const StoreContents& store = kept.store;
  if (store.problem != StoreProblem::kNone && store.problem != StoreProblem::kNoStore) {
    // A log problem found earlier keeps its place, as there is room for one sentence. The task and
    // mistake figures need the answers, so they are left at their defaults.
    if (f.problem.isEmpty()) f.problem = kAnswersUnread;
    return f;
  }
  // A task that asks something but has no weekday switched on counts as no task.
  f.hasTask = records.task.asksAnything() &&
              std::find(records.task.weekdays.begin(), records.task.weekdays.end(), true) !=
                  records.task.weekdays.end();
  if (f.hasTask) {
    f.lastDays = lastDays(records.task, store.papers, now);
    f.daysDoneThisMonth = daysDoneThisMonth(records.task, store.papers, now);
  }
  const MistakeBook book = buildMistakeBook(store.papers, now);
  f.mistakesDue = book.dueCount;
  const LocalDay monthAgo = book.today - std::chrono::days(kLearnedDays);
  f.learnedThisMonth = static_cast<std::size_t>(
      std::count_if(book.learned.begin(), book.learned.end(), [monthAgo](const MistakeItem& item) {
        // Strictly after the day 30 days back, which makes 30 days with today: on 31 March the
        // limit is 1 March, so 2 March counts and 1 March does not.
        return item.learnedOn && *item.learnedOn > monthAgo;
      }));
  return f;
}
