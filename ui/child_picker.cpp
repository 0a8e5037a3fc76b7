#include "child_picker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "answer_store.h"
#include "child_folder.h"
#include "daily_task_file.h"
#include "looks.h"
#include "today.h"

namespace {

const QString kTitle = QStringLiteral("谁来做题？");
const QString kMistakesDue = QStringLiteral("今天有 %1 道错题要复习");
const QString kPapersToday = QStringLiteral("今天做了 %1 张");
const QString kNothingYet = QStringLiteral("今天还没做题");
// The day's task: its parts joined, and the tick once all are done.
const QString kTaskLine = QStringLiteral("今天：%1");
const QString kTaskNew = QStringLiteral("新题 %1/%2");
const QString kTaskReview = QStringLiteral("复习 %1 道");
const QString kTaskDaily = QStringLiteral("每日练习 %1/1");
const QString kTaskJoin = QStringLiteral(" · ");
const QString kTaskDone = QStringLiteral(" √");
// A reader says the tick in words.
const QString kSpokenTaskDone = QStringLiteral("，完成了");
// The line while the child's answers are still being counted.
const QString kCounting = QStringLiteral("正在数…");
const QString kFolderGone = QStringLiteral("找不到文件夹 %1");
const QString kAnswersUnread = QStringLiteral("答题记录读不出来");
const QString kNewPaper = QStringLiteral("做新题");
const QString kReviewPaper = QStringLiteral("复习错题");
const QString kDailyPaper = QStringLiteral("每日练习");
const QString kBack = QStringLiteral("换一个人");
// What a screen reader says for a child's button: the name, then the line.
const QString kSpokenChild = QStringLiteral("%1，%2");

constexpr int kNamePixels = 24;
constexpr int kLinePixels = 15;
constexpr int kActionPixels = 18;
const QString kFamily = QStringLiteral("MS Sans Serif");
// The height a window manager adds to the window (a title bar, borders), as the main window
// guesses it; and the least height the scrolling list keeps on the tiniest screen.
constexpr int kFrameGuess = 34;
constexpr int kFewestListPixels = 120;

QLabel* makeText(QWidget* parent, const QString& text, int pixels, bool bold) {
  auto* label = new QLabel(text, parent);
  label->setFont(pixelFont(pixels, kFamily, bold));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// A large button with the name above and the line below, in two sizes of type.
QPushButton* makeChildButton(QWidget* parent, const QString& name, QLabel*& line) {
  auto* button = new QPushButton(parent);
  button->setMinimumSize(320, 76);
  auto* inside = new QVBoxLayout(button);
  QLabel* shownName = makeText(button, name, kNamePixels, true);
  line = makeText(button, kCounting, kLinePixels, false);
  for (QLabel* text : {shownName, line}) {
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(text);
  }
  button->setAccessibleName(kSpokenChild.arg(name, kCounting));
  return button;
}

// childToday on a worker: whatever goes wrong there is told on the line, never thrown at the
// window's thread.
ChildToday countedSafely(const Child& child, std::chrono::system_clock::time_point now) {
  try {
    return childToday(child, now);
  } catch (...) {
    ChildToday t;
    t.problem = kAnswersUnread;
    return t;
  }
}

QPushButton* makeActionButton(QWidget* parent, const QString& name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setFont(pixelFont(kActionPixels, kFamily, true));
  button->setMinimumSize(200, 48);
  return button;
}

QString spoken(QString line) {
  if (line.endsWith(kTaskDone))
    line.replace(line.size() - kTaskDone.size(), kTaskDone.size(), kSpokenTaskDone);
  return line;
}

}  // namespace

ChildToday childToday(const Child& child, std::chrono::system_clock::time_point now) {
  ChildToday t;
  if (folderMissing(child.folder)) {
    t.problem = kFolderGone.arg(QDir::toNativeSeparators(child.folder));
    return t;
  }
  const std::filesystem::path store =
      std::filesystem::path(QFile::encodeName(child.folder).toStdString()) /
      AnswerStore::defaultPath();
  const StoreContents contents = readAnswerStore(store);
  if (contents.problem != StoreProblem::kNone && contents.problem != StoreProblem::kNoStore) {
    t.problem = kAnswersUnread;
    return t;
  }
  const Today today = ::today(contents.papers, now);
  t.mistakesDue = today.mistakesDue;
  t.papersHandedIn = today.papersHandedIn;
  t.task = dailyTaskOf(child.folder);
  t.progress = dayProgress(t.task, contents.papers, localDay(now), now);
  return t;
}

QString todayLine(const ChildToday& today) {
  if (!today.problem.isEmpty()) return today.problem;
  if (today.progress.state != DayState::kNoTask) {
    QStringList parts;
    const DayProgress& p = today.progress;
    if (today.task.newPapers > 0)
      parts << kTaskNew.arg(std::min(p.newPapers, today.task.newPapers)).arg(today.task.newPapers);
    if (today.task.review) parts << kTaskReview.arg(p.mistakesDue);
    if (today.task.daily) parts << kTaskDaily.arg(std::min(p.dailyPapers, 1));
    return kTaskLine.arg(parts.join(kTaskJoin)) +
           (p.state == DayState::kDone ? kTaskDone : QString());
  }
  if (today.mistakesDue > 0) return kMistakesDue.arg(today.mistakesDue);
  if (today.papersHandedIn > 0) return kPapersToday.arg(today.papersHandedIn);
  return kNothingYet;
}

ChildPicker::ChildPicker(std::vector<Child> children, std::chrono::system_clock::time_point now,
                         bool reviewFirst, QWidget* parent)
    : QDialog(parent),
      children_(std::move(children)),
      today_(children_.size()),
      reviewFirst_(reviewFirst) {
  setObjectName(QStringLiteral("ChildPicker"));
  setWindowTitle(kTitle);

  pages_ = new QStackedWidget(this);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(pages_);

  // The family: a button per child, in a list that scrolls when the screen is too short for it.
  auto* family = new QWidget(pages_);
  auto* familyColumn = new QVBoxLayout(family);
  familyColumn->addWidget(makeText(family, kTitle, kNamePixels, true));
  familyList_ = new QScrollArea(family);
  familyList_->setObjectName(QStringLiteral("children"));
  familyList_->setFrameShape(QFrame::NoFrame);
  familyList_->setWidgetResizable(true);
  familyList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The keys go from button to button; the list itself is no stop on the way.
  familyList_->setFocusPolicy(Qt::NoFocus);
  auto* list = new QWidget(familyList_);
  auto* listColumn = new QVBoxLayout(list);
  listColumn->setContentsMargins(0, 0, 0, 0);
  for (std::size_t i = 0; i < children_.size(); ++i) {
    QLabel* line = nullptr;
    QPushButton* button = makeChildButton(list, children_[i].name, line);
    button->setObjectName(QStringLiteral("child%1").arg(i + 1));
    button->setEnabled(!folderMissing(children_[i].folder));
    connect(button, &QPushButton::clicked, this, [this, i] { showChild(i); });
    listColumn->addWidget(button);
    childButtons_.push_back(button);
    childLines_.push_back(line);
  }
  listColumn->addStretch();
  familyList_->setWidget(list);
  familyColumn->addWidget(familyList_);
  pages_->addWidget(family);

  // One child: what to do now.
  auto* one = new QWidget(pages_);
  auto* oneColumn = new QVBoxLayout(one);
  childName_ = makeText(one, {}, kNamePixels, true);
  childName_->setObjectName(QStringLiteral("childName"));
  childLine_ = makeText(one, {}, kLinePixels, false);
  childLine_->setObjectName(QStringLiteral("childLine"));
  newPaper_ = makeActionButton(one, QStringLiteral("newPaper"), kNewPaper);
  dailyPaper_ = makeActionButton(one, QStringLiteral("dailyPaper"), kDailyPaper);
  reviewPaper_ = makeActionButton(one, QStringLiteral("reviewPaper"), kReviewPaper);
  back_ = makeActionButton(one, QStringLiteral("back"), kBack);
  back_->setFont(pixelFont(kLinePixels, kFamily));
  for (QWidget* w : std::initializer_list<QWidget*>{childName_, childLine_, newPaper_, dailyPaper_,
                                                    reviewPaper_, back_})
    oneColumn->addWidget(w, 0, Qt::AlignHCenter);
  pages_->addWidget(one);
  connect(newPaper_, &QPushButton::clicked, this, [this] { choose(false); });
  connect(dailyPaper_, &QPushButton::clicked, this, [this] { choose(false, true); });
  connect(reviewPaper_, &QPushButton::clicked, this, [this] { choose(true); });
  connect(back_, &QPushButton::clicked, this, [this] {
    pages_->setCurrentIndex(0);
    childButtons_[shown_]->setFocus(Qt::OtherFocusReason);
  });

  // A child without a folder is told at once; the others' answers are read on the pool's
  // threads, each line filled in as its count comes back. A watcher goes with the window, so a
  // count that comes after it is closed is dropped.
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (!childButtons_[i]->isEnabled()) {
      counted(i, childToday(children_[i], now));
      continue;
    }
    auto* watcher = new QFutureWatcher<ChildToday>(this);
    connect(watcher, &QFutureWatcher<ChildToday>::finished, this, [this, watcher, i] {
      counted(i, watcher->result());
      watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(countedSafely, children_[i], now));
  }

  fitOnScreen();
  if (children_.size() == 1 && childButtons_[0]->isEnabled()) {
    showChild(0);
  } else {
    for (QPushButton* button : childButtons_) {
      if (!button->isEnabled()) continue;
      button->setFocus(Qt::OtherFocusReason);
      break;
    }
  }
}

// Counts not started yet are not needed any more; one under way ends on its own, unheard.
ChildPicker::~ChildPicker() {
  for (QFutureWatcherBase* watcher : findChildren<QFutureWatcherBase*>()) watcher->cancel();
}

// As tall as its buttons where the screen's free area leaves room for them with a frame around,
// else as tall as that area, the buttons scrolling under the title.
void ChildPicker::fitOnScreen() {
  const int buttons = familyList_->widget()->sizeHint().height();
  familyList_->setMinimumHeight(buttons);
  // The pages' own hint: the window's layout learns of the new height only on its next pass.
  const QMargins margins = layout()->contentsMargins();
  const int height = pages_->sizeHint().height() + margins.top() + margins.bottom();
  const int excess = height + kFrameGuess - screen()->availableGeometry().height();
  if (excess <= 0) return;
  familyList_->setMinimumHeight(std::max(kFewestListPixels, buttons - excess));
  familyList_->setMinimumWidth(familyList_->widget()->sizeHint().width() +
                               familyList_->verticalScrollBar()->sizeHint().width());
}

void ChildPicker::counted(std::size_t index, const ChildToday& today) {
  today_[index] = today;
  const QString line = todayLine(today);
  childLines_[index]->setText(line);
  childButtons_[index]->setAccessibleName(kSpokenChild.arg(children_[index].name, spoken(line)));
  if (pages_->currentIndex() != 1 || shown_ != index) return;
  fillShownChild();
  // The review entry's first choice, once it turns out to be offered, unless the focus moved.
  if (reviewFirst_ && !reviewPaper_->isHidden() && focusWidget() == newPaper_)
    reviewPaper_->setFocus(Qt::OtherFocusReason);
}

void ChildPicker::showChild(std::size_t index) {
  shown_ = index;
  childName_->setText(children_[index].name);
  back_->setVisible(children_.size() > 1);
  fillShownChild();
  pages_->setCurrentIndex(1);
  QPushButton* first = reviewFirst_ && !reviewPaper_->isHidden() ? reviewPaper_ : newPaper_;
  first->setFocus(Qt::OtherFocusReason);
}

// The shown child's line and, once its mistakes are counted, 复习错题 where any are due.
void ChildPicker::fillShownChild() {
  const std::optional<ChildToday>& today = today_[shown_];
  const QString line = today ? todayLine(*today) : kCounting;
  childLine_->setText(line);
  reviewPaper_->setVisible(today && today->mistakesDue > 0);
  const QString said = kSpokenChild.arg(children_[shown_].name, spoken(line));
  newPaper_->setAccessibleDescription(said);
  dailyPaper_->setAccessibleDescription(said);
  reviewPaper_->setAccessibleDescription(said);
}

void ChildPicker::choose(bool review, bool daily) {
  choice_ = Choice{children_[shown_], review, daily};
  accept();
}
