/*
 * Runs three commands for the child on screen, each started by a button and each asking the Folder
 * callback for the child's folder first; an empty answer ends the command. The two editors load
 * the child's file, refuse one that was left alone, show a dialog on its values and save only when
 * the dialog is accepted. The stack command reads the same settings, draws its papers in memory
 * and only then asks for a printer. Refusals are thrown as std::runtime_error, and the button
 * clicks run inside runGuarded.
 */
#include "child_paper_actions.h"

#include <QDate>
#include <QDir>
#include <QPushButton>
#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "child_settings.h"
#include "daily_task_dialog.h"
#include "daily_task_file.h"
#include "error_guard.h"
#include "kept_file.h"
#include "named_button.h"
#include "paper_settings_dialog.h"
#include "stack_dialog.h"

namespace {

const QString kSettings = QStringLiteral("出题设置…");
const QString kStack = QStringLiteral("打印一叠试卷…");
const QString kTask = QStringLiteral("每日任务…");
const QString kStackJob = QStringLiteral("算灵宝 一叠试卷");
const QString kReadOnly = QStringLiteral("%1 是只读的，出题设置没有改动。");
const QString kOthersFile = QStringLiteral("%1 是另一个用户的文件，出题设置没有改动。");
const QString kTooFewPapers =
    QStringLiteral("这样的出题设置出不了 %1 张不同的试卷（只找到 %2 张），请少印几张或放宽设置。");
constexpr int kFirstStack = 10;
// Draws of one paper until it differs from those before; a setting that allows many papers
// passes at the first.
constexpr int kPaperTries = 200;

}  // namespace

// Throws with the file's own reason instead of handing back an unusable state, so editSettings and
// printStack need no check of their own.
ChildSettings readableChildSettings(const QString& folder) {
  ChildSettings file(folder);
  if (file.state() == ChildSettings::State::kLeftAlone)
    throw std::runtime_error(file.problem().toStdString());
  return file;
}

std::vector<StackedPaper> drawPaperStack(const ExerciseSettings& settings, int count,
                                         RandomSource& random) {
  std::vector<StackedPaper> papers;
  std::set<std::vector<std::string>> drawn;  // each paper's texts, sorted
  for (int p = 0; p < count; ++p) {
    for (int attempt = 0;; ++attempt) {
      // Checked before the draw, so a paper gets exactly 200 draws. With count 10 and three papers
      // kept, p is 3 when the fourth gives up, and the message says 10 wanted, 3 found.
      if (attempt == kPaperTries)
        throw std::runtime_error(kTooFewPapers.arg(count).arg(p).toStdString());
      const std::vector<Question> questions = drawPaper(settings, random, settings.questionCount);
      std::vector<std::string> texts;
      for (const Question& q : questions) texts.push_back(q.questionText);
      // Sorting takes the order out of the comparison: a paper of 3+4, 1+2 gives the same key as
      // 1+2, 3+4. A question drawn twice stays twice in the key.
      std::sort(texts.begin(), texts.end());
      if (!drawn.insert(texts).second) continue;
      // Filled from questions, not from the sorted texts, so the paper keeps its drawn order and
      // answer i belongs to question i.
      StackedPaper paper;
      for (const Question& q : questions) {
        paper.questions << QString::fromStdString(q.questionText);
        paper.answers << QString::fromStdString(q.answerText);
      }
      papers.push_back(std::move(paper));
      break;
    }
  }
  return papers;
}

// The callbacks are kept and called anew by each command, so the buttons follow the child shown
// without being told of a change.
ChildPaperActions::ChildPaperActions(QWidget* window, Folder folder, Name name, Printer printer)
    : QObject(window),
      window_(window),
      folder_(std::move(folder)),
      name_(std::move(name)),
      printer_(std::move(printer)),
      settingsButton_(makeButton(window, QStringLiteral("paperSettingsButton"), kSettings)),
      stackButton_(makeButton(window, QStringLiteral("paperStackButton"), kStack)),
      taskButton_(makeButton(window, QStringLiteral("dailyTaskButton"), kTask)) {
  connect(settingsButton_, &QPushButton::clicked, this,
          [this] { runGuarded(window_, [this] { editSettings(); }); });
  connect(stackButton_, &QPushButton::clicked, this,
          [this] { runGuarded(window_, [this] { printStack(); }); });
  connect(taskButton_, &QPushButton::clicked, this,
          [this] { runGuarded(window_, [this] { editTask(); }); });
}

void ChildPaperActions::editTask() {
  // Asked once and held, so the save goes to the folder the dialog was opened on.
  const QString folder = folder_();
  if (folder.isEmpty()) return;
  DailyTaskFile file(folder);
  // A file we cannot read is never written: said before anything is asked.
  if (file.state() == DailyTaskFile::State::kLeftAlone)
    throw std::runtime_error(file.problem().toStdString());
  DailyTaskDialog dialog(file.task(), name_(), window_);
  if (dialog.exec() != QDialog::Accepted) return;
  file.save(dialog.task());
}

void ChildPaperActions::editSettings() {
  const QString folder = folder_();
  if (folder.isEmpty()) return;
  ChildSettings file = readableChildSettings(folder);
  // By the mode bits and the owner, not by whether a write would succeed: root's would.
  const QString shown = QDir::toNativeSeparators(file.file());
  switch (replaceBar(file.file())) {
    case ReplaceBar::kReadOnly:
      throw std::runtime_error(kReadOnly.arg(shown).toStdString());
    case ReplaceBar::kOthers:
      throw std::runtime_error(kOthersFile.arg(shown).toStdString());
    case ReplaceBar::kNone:
      break;
  }
  PaperSettingsDialog dialog(file.settings(), folder, name_(), window_);
  dialog.setLocked(file.locked());
  if (dialog.exec() != QDialog::Accepted) return;
  file.save(dialog.settings(), dialog.locked());
}

void ChildPaperActions::printStack() {
  const QString folder = folder_();
  if (folder.isEmpty()) return;
  // Copied out, because the ChildSettings returned here is gone at the end of this statement.
  const ExerciseSettings settings = readableChildSettings(folder).settings();
  StackDialog dialog(kMostStackPapers, kFirstStack, window_);
  if (dialog.exec() != QDialog::Accepted) return;
  // Drawn before the print dialog: settings that draw no paper say so before anything is asked.
  const std::vector<StackedPaper> papers =
      drawPaperStack(settings, dialog.count(), clockSeededSource());
  const std::unique_ptr<LineDevice> device = printer_(kStackJob);
  if (!device) return;  // the dialog was cancelled
  printPaperStack(*device, papers, {QDate::currentDate(), name_(), dialog.form()});
}
