/*
 * Shows a DailyTask as form fields and reads the fields back into a new one. The constructor
 * copies the given task into the widgets and does not keep it; task() gathers whatever they hold
 * when it is called. OK and Cancel only close the dialog with a result, and the fields keep their
 * edits after either, so the caller has to look at the result before using task().
 */
#include "daily_task_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("每日任务");
const QString kHeading = QStringLiteral("%1每天要做的");
const QString kHeadingNoName = QStringLiteral("这个孩子每天要做的");
const QString kNewPapers = QStringLiteral("张新题");
const QString kNewPapersName = QStringLiteral("每天几张新题");
const QString kReview = QStringLiteral("复习到期的错题");
const QString kDaily = QStringLiteral("每日练习");
const QString kWeekdaysTitle = QStringLiteral("哪几天");
// Monday first: index 0 is Monday and 6 is Sunday, the order in which DailyTask::weekdays is read
// and filled here.
const QString kWeekdayNames[7] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                  QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                  QStringLiteral("日")};
// The boxes show one character each; a screen reader gets the full day, such as 星期一.
const QString kSpokenWeekday = QStringLiteral("星期%1");
constexpr int kMostNewPapers = 9;

}  // namespace

DailyTaskDialog::DailyTaskDialog(const DailyTask& task, const QString& childName, QWidget* parent)
    : QDialog(parent),
      newPapers_(new QSpinBox(this)),
      review_(new QCheckBox(kReview, this)),
      daily_(new QCheckBox(kDaily, this)) {
  setObjectName(QStringLiteral("dailyTaskDialog"));
  setWindowTitle(kTitle);
  newPapers_->setObjectName(QStringLiteral("newPapersBox"));
  // The range comes before the value, which is clamped to it: a task asking for 12 papers shows 9,
  // and task() then returns 9.
  newPapers_->setRange(0, kMostNewPapers);
  newPapers_->setValue(task.newPapers);
  // The visible label follows the number and reads on from it, so the box needs a name that makes
  // sense alone.
  newPapers_->setAccessibleName(kNewPapersName);
  review_->setObjectName(QStringLiteral("reviewBox"));
  review_->setChecked(task.review);
  daily_->setObjectName(QStringLiteral("dailyBox"));
  daily_->setChecked(task.daily);

  auto* newRow = new QHBoxLayout;
  newRow->addWidget(newPapers_);
  auto* newLabel = new QLabel(kNewPapers, this);
  newLabel->setBuddy(newPapers_);
  newRow->addWidget(newLabel);
  newRow->addStretch(1);

  auto* days = new QGroupBox(kWeekdaysTitle, this);
  auto* dayRow = new QHBoxLayout(days);
  for (int d = 0; d < 7; ++d) {
    weekdays_[d] = new QCheckBox(kWeekdayNames[d], days);
    // Object names count from 1, so weekday1 is Monday, at index 0.
    weekdays_[d]->setObjectName(QStringLiteral("weekday%1").arg(d + 1));
    weekdays_[d]->setAccessibleName(kSpokenWeekday.arg(kWeekdayNames[d]));
    weekdays_[d]->setChecked(task.weekdays[d]);
    dayRow->addWidget(weekdays_[d]);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  // Without a child's name the heading speaks of this child, so no gap is left where the name
  // would stand.
  auto* heading = new QLabel(childName.isEmpty() ? kHeadingNoName : kHeading.arg(childName), this);
  heading->setObjectName(QStringLiteral("dailyTaskHeading"));
  layout->addWidget(heading);
  layout->addLayout(newRow);
  layout->addWidget(review_);
  layout->addWidget(daily_);
  layout->addWidget(days);
  layout->addWidget(buttons);
}

// Nothing is checked here: zero papers or a week with no day ticked comes back as entered.
DailyTask DailyTaskDialog::task() const {
  DailyTask t;
  t.newPapers = newPapers_->value();
  t.review = review_->isChecked();
  t.daily = daily_->isChecked();
  for (int d = 0; d < 7; ++d) t.weekdays[d] = weekdays_[d]->isChecked();
  return t;
}
