#include "child_picker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "answer_store.h"
#include "child_folder.h"
#include "looks.h"
#include "today.h"

namespace {

const QString kTitle = QStringLiteral("谁来做题？");
const QString kMistakesDue = QStringLiteral("今天有 %1 道错题要复习");
const QString kPapersToday = QStringLiteral("今天做了 %1 张");
const QString kNothingYet = QStringLiteral("今天还没做题");
const QString kFolderGone = QStringLiteral("找不到文件夹 %1");
const QString kAnswersUnread = QStringLiteral("答题记录读不出来");
const QString kNewPaper = QStringLiteral("做新题");
const QString kReviewPaper = QStringLiteral("复习错题");
const QString kBack = QStringLiteral("换一个人");
// What a screen reader says for a child's button: the name, then the line.
const QString kSpokenChild = QStringLiteral("%1，%2");

constexpr int kNamePixels = 24;
constexpr int kLinePixels = 15;
constexpr int kActionPixels = 18;
const QString kFamily = QStringLiteral("MS Sans Serif");

QLabel* makeText(QWidget* parent, const QString& text, int pixels, bool bold) {
  auto* label = new QLabel(text, parent);
  label->setFont(pixelFont(pixels, kFamily, bold));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// A large button with the name above and the line below, in two sizes of type.
QPushButton* makeChildButton(QWidget* parent, const QString& name, const QString& line) {
  auto* button = new QPushButton(parent);
  button->setMinimumSize(320, 76);
  auto* inside = new QVBoxLayout(button);
  for (QLabel* text :
       {makeText(button, name, kNamePixels, true), makeText(button, line, kLinePixels, false)}) {
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(text);
  }
  button->setAccessibleName(kSpokenChild.arg(name, line));
  return button;
}

QPushButton* makeActionButton(QWidget* parent, const QString& name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setFont(pixelFont(kActionPixels, kFamily, true));
  button->setMinimumSize(200, 48);
  return button;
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
  return t;
}

QString todayLine(const ChildToday& today) {
  if (!today.problem.isEmpty()) return today.problem;
  if (today.mistakesDue > 0) return kMistakesDue.arg(today.mistakesDue);
  if (today.papersHandedIn > 0) return kPapersToday.arg(today.papersHandedIn);
  return kNothingYet;
}

ChildPicker::ChildPicker(std::vector<Child> children, std::chrono::system_clock::time_point now,
                         bool reviewFirst, QWidget* parent)
    : QDialog(parent), children_(std::move(children)), reviewFirst_(reviewFirst) {
  setObjectName(QStringLiteral("ChildPicker"));
  setWindowTitle(kTitle);
  for (const Child& child : children_) today_.push_back(childToday(child, now));

  pages_ = new QStackedWidget(this);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(pages_);

  // The family: a button per child.
  auto* family = new QWidget(pages_);
  auto* familyColumn = new QVBoxLayout(family);
  familyColumn->addWidget(makeText(family, kTitle, kNamePixels, true));
  for (std::size_t i = 0; i < children_.size(); ++i) {
    QPushButton* button = makeChildButton(family, children_[i].name, todayLine(today_[i]));
    button->setObjectName(QStringLiteral("child%1").arg(i + 1));
    button->setEnabled(!folderMissing(children_[i].folder));
    connect(button, &QPushButton::clicked, this, [this, i] { showChild(i); });
    familyColumn->addWidget(button);
    childButtons_.push_back(button);
  }
  pages_->addWidget(family);

  // One child: what to do now.
  auto* one = new QWidget(pages_);
  auto* oneColumn = new QVBoxLayout(one);
  childName_ = makeText(one, {}, kNamePixels, true);
  childName_->setObjectName(QStringLiteral("childName"));
  childLine_ = makeText(one, {}, kLinePixels, false);
  childLine_->setObjectName(QStringLiteral("childLine"));
  newPaper_ = makeActionButton(one, QStringLiteral("newPaper"), kNewPaper);
  reviewPaper_ = makeActionButton(one, QStringLiteral("reviewPaper"), kReviewPaper);
  back_ = makeActionButton(one, QStringLiteral("back"), kBack);
  back_->setFont(pixelFont(kLinePixels, kFamily));
  for (QWidget* w :
       std::initializer_list<QWidget*>{childName_, childLine_, newPaper_, reviewPaper_, back_})
    oneColumn->addWidget(w, 0, Qt::AlignHCenter);
  pages_->addWidget(one);
  connect(newPaper_, &QPushButton::clicked, this, [this] { choose(false); });
  connect(reviewPaper_, &QPushButton::clicked, this, [this] { choose(true); });
  connect(back_, &QPushButton::clicked, this, [this] {
    pages_->setCurrentIndex(0);
    childButtons_[shown_]->setFocus(Qt::OtherFocusReason);
  });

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

void ChildPicker::showChild(std::size_t index) {
  shown_ = index;
  const ChildToday& today = today_[index];
  childName_->setText(children_[index].name);
  childLine_->setText(todayLine(today));
  reviewPaper_->setVisible(today.mistakesDue > 0);
  back_->setVisible(children_.size() > 1);
  const QString spoken = kSpokenChild.arg(children_[index].name, todayLine(today));
  newPaper_->setAccessibleDescription(spoken);
  reviewPaper_->setAccessibleDescription(spoken);
  pages_->setCurrentIndex(1);
  QPushButton* first = reviewFirst_ && today.mistakesDue > 0 ? reviewPaper_ : newPaper_;
  first->setFocus(Qt::OtherFocusReason);
}

void ChildPicker::choose(bool review) {
  choice_ = Choice{children_[shown_], review};
  accept();
}
