#include "day_task_notice.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "answer_store.h"
#include "daily_task_file.h"
#include "day_task.h"
#include "form1.h"
#include "friendly_box.h"

namespace {

const QString kTaskDone = QStringLiteral("今天的任务完成了！");

// Whether the paper kept last is the one that completed today's task: done with it and not
// without it. A store or task that cannot be read says nothing.
bool completedByLastPaper(const QString& folder, std::chrono::system_clock::time_point now) {
  try {
    const DailyTask task = dailyTaskOf(folder);
    const LocalDay today = localDay(now);
    if (!task.asksOn(std::chrono::weekday{today})) return false;
    const std::filesystem::path store =
        std::filesystem::path(QFile::encodeName(folder).toStdString()) / AnswerStore::defaultPath();
    StoreContents contents = readAnswerStore(store);
    if (contents.problem != StoreProblem::kNone || contents.papers.empty()) return false;
    if (dayProgress(task, contents.papers, today, now).state != DayState::kDone) return false;
    const auto last =
        std::max_element(contents.papers.begin(), contents.papers.end(),
                         [](const KeptPaper& a, const KeptPaper& b) { return a.id < b.id; });
    contents.papers.erase(last);
    return dayProgress(task, contents.papers, today, now).state != DayState::kDone;
  } catch (...) {
    return false;
  }
}

}  // namespace

void sayWhenDayTaskDone(TForm1& form, const QString& folder, DayClock clock) {
  if (!clock) clock = [] { return std::chrono::system_clock::now(); };
  // Said once a window, should the day come undone and done again (a new mistake due).
  auto said = std::make_shared<bool>(false);
  form.setPaperKept([window = QPointer<TForm1>(&form), folder, clock, said] {
    if (*said || !window) return;
    auto* watcher = new QFutureWatcher<bool>(window);
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, window, [window, watcher, said] {
      watcher->deleteLater();
      if (!watcher->result() || *said) return;
      *said = true;
      showFriendlyBox(window, kTaskDone);
    });
    watcher->setFuture(QtConcurrent::run(completedByLastPaper, folder, clock()));
  });
}
