/*
 * Lets a parent pick a printed paper, tick the questions the child got wrong and keep, correct or
 * withdraw its marks. A typed code or a clicked list item goes through find() to showPaper(),
 * which builds one button and one text field per question; marks() reads them back when save()
 * runs. questions_ and written_ run in parallel with the questions of paper_, so position p sits
 * at index p - 1 in each. paper_ stays empty until a first paper has been shown. The lookups and
 * store calls throw, so the handlers that reach them run inside runGuarded.
 */
#include "marks_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "error_guard.h"
#include "marks_entry.h"

namespace {

const QString kTitle = QStringLiteral("录入纸上的成绩");
const QString kCodeHint = QStringLiteral("纸-7K2Q");
const QString kFind = QStringLiteral("找这张");
const QString kCodeLabel = QStringLiteral("试卷标题里的编号：");
const QString kListLabel = QStringLiteral("或者从还没录入的试卷里选：");
const QString kListItem = QStringLiteral("%1 · %2 · %3 道题");
const QString kHowTo =
    QStringLiteral("%1 · %2：点一下孩子做错的题（或者按题号再按空格），可以写下孩子写的答案。");
const QString kEnteredAlready = QStringLiteral(
    "%1 的成绩已经在 %2 录入过了。改好后按“保存”就改正它，按“撤回这张”它就不再计入。");
const QString kNothingYet = QStringLiteral("没有还没录入的试卷。");
const QString kQuestionText = QStringLiteral("%1. %2");
const QString kWrongSuffix = QStringLiteral("  ×");
// A question marked wrong reads as a teacher's red mark.
const QString kQuestionStyle = QStringLiteral(
    "QPushButton { text-align: left; padding: 4px; } QPushButton:checked { color: #b00000; }");
const QString kWrittenHint = QStringLiteral("孩子写的");
const QString kMinutesLabel = QStringLiteral("用时（分钟）：");
const QString kMinutesUnknown = QStringLiteral("不知道");
const QString kSave = QStringLiteral("保存");
const QString kWithdraw = QStringLiteral("撤回这张");
const QString kClose = QStringLiteral("关闭");
// Counts pairs of question and answer field, so the grid itself has twice as many columns.
constexpr int kColumns = 2;
constexpr int kMostMinutes = 600;
constexpr qint64 kNumberPauseMs = 1000;

}  // namespace

PaperMarksDialog::PaperMarksDialog(QString folder, Clock now, QWidget* parent)
    : QDialog(parent),
      folder_(std::move(folder)),
      now_(std::move(now)),
      codeEdit_(new QLineEdit(this)),
      findButton_(new QPushButton(kFind, this)),
      printedList_(new QListWidget(this)),
      messageLabel_(new QLabel(this)),
      page_(new QWidget),
      pageLayout_(new QGridLayout(page_)),
      minutesBox_(new QSpinBox(this)),
      saveButton_(new QPushButton(kSave, this)),
      withdrawButton_(new QPushButton(kWithdraw, this)) {
  setObjectName(QStringLiteral("paperMarksDialog"));
  setWindowTitle(kTitle);
  codeEdit_->setObjectName(QStringLiteral("codeEdit"));
  codeEdit_->setPlaceholderText(kCodeHint);
  findButton_->setObjectName(QStringLiteral("findButton"));
  printedList_->setObjectName(QStringLiteral("printedList"));
  printedList_->setMaximumHeight(120);
  messageLabel_->setObjectName(QStringLiteral("marksMessage"));
  messageLabel_->setWordWrap(true);
  page_->setObjectName(QStringLiteral("questionPage"));
  pageLayout_->setAlignment(Qt::AlignTop);
  minutesBox_->setObjectName(QStringLiteral("minutesBox"));
  // The special text is shown at the minimum, so 0 stands for an unknown time; marks() leaves the
  // minutes unset for it.
  minutesBox_->setRange(0, kMostMinutes);
  minutesBox_->setSpecialValueText(kMinutesUnknown);
  saveButton_->setObjectName(QStringLiteral("saveButton"));
  saveButton_->setEnabled(false);
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the code field would
  // then press one of them besides emitting returnPressed. Each button here turns that off, the
  // question buttons included.
  saveButton_->setAutoDefault(false);
  findButton_->setAutoDefault(false);
  withdrawButton_->setObjectName(QStringLiteral("withdrawButton"));
  withdrawButton_->setAutoDefault(false);
  withdrawButton_->hide();
  auto* closeButton = new QPushButton(kClose, this);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  closeButton->setAutoDefault(false);

  auto* codeRow = new QHBoxLayout;
  codeRow->addWidget(new QLabel(kCodeLabel, this));
  codeRow->addWidget(codeEdit_, 1);
  codeRow->addWidget(findButton_);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  // page_ was created without a parent; the scroll area takes ownership of it here.
  scroll->setWidget(page_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QLabel(kMinutesLabel, this));
  buttons->addWidget(minutesBox_);
  buttons->addStretch(1);
  buttons->addWidget(withdrawButton_);
  buttons->addWidget(saveButton_);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(codeRow);
  layout->addWidget(new QLabel(kListLabel, this));
  layout->addWidget(printedList_);
  layout->addWidget(messageLabel_);
  layout->addWidget(scroll, 1);
  layout->addLayout(buttons);
  resize(640, 620);

  connect(findButton_, &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { find(); }); });
  connect(codeEdit_, &QLineEdit::returnPressed, this,
          [this] { runGuarded(this, [this] { find(); }); });
  connect(printedList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    runGuarded(this, [this, item] {
      // The code is the part before the first separator, so a title with " · " in it does no harm:
      // "纸-7K2Q · 第3张 · 2027-01-05 · 20 道题" gives "纸-7K2Q". Putting it in the field lets a click
      // take the same path as typing.
      codeEdit_->setText(item->text().section(QStringLiteral(" · "), 0, 0));
      find();
    });
  });
  connect(saveButton_, &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { save(); }); });
  connect(withdrawButton_, &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { withdraw(); }); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  runGuarded(this, [this] { listPrinted(); });
}

void PaperMarksDialog::listPrinted() {
  printedList_->clear();
  // enteredPaper is 0 as long as a paper's marks have not been entered.
  for (const PrintedPaper& paper : printedPapersIn(folder_))
    if (paper.enteredPaper == 0)
      printedList_->addItem(
          kListItem.arg(QString::fromStdString(paper.code), QString::fromStdString(paper.title))
              .arg(paper.questions.size()));
  if (printedList_->count() == 0) messageLabel_->setText(kNothingYet);
}

// The lookup throws before showPaper() starts, so a mistyped code leaves the paper on screen as it
// was.
void PaperMarksDialog::find() { showPaper(findPrintedPaper(folder_, codeEdit_->text())); }

void PaperMarksDialog::showPaper(PrintedPaper paper) {
  // The widgets themselves go later, from the event loop, so both vectors are emptied at once to
  // keep no pointer to them.
  for (QPushButton* b : questions_) b->deleteLater();
  for (QLineEdit* e : written_) e->deleteLater();
  questions_.clear();
  written_.clear();
  const std::optional<KeptPaper> entered = enteredMarksOf(folder_, paper);
  const QString code = QString::fromStdString(paper.code);
  messageLabel_->setText(entered ? kEnteredAlready.arg(code, dayOf(paper.enteredAtMs))
                                 : kHowTo.arg(code, QString::fromStdString(paper.title)));
  for (std::size_t i = 0; i < paper.questions.size(); ++i) {
    const int position = static_cast<int>(i) + 1;
    auto* question = new QPushButton(page_);
    question->setObjectName(QStringLiteral("question%1").arg(position));
    question->setCheckable(true);
    question->setAutoDefault(false);
    question->setStyleSheet(kQuestionStyle);
    auto* written = new QLineEdit(page_);
    written->setObjectName(QStringLiteral("written%1").arg(position));
    written->setPlaceholderText(kWrittenHint);
    written->setMaximumWidth(90);
    // Only wrong answers are restored, and the size check covers a kept paper with fewer answers
    // than the printed one has questions.
    if (entered && i < entered->answers.size() && !entered->answers[i].right) {
      question->setChecked(true);
      written->setText(QString::fromStdString(entered->answers[i].typed));
    }
    // Questions run left to right, then down. The fourth (i = 3) gets row 1, column 2, with its
    // answer field in column 3.
    const int row = static_cast<int>(i) / kColumns;
    const int column = 2 * (static_cast<int>(i) % kColumns);
    pageLayout_->addWidget(question, row, column);
    pageLayout_->addWidget(written, row, column + 1);
    // Shown now, not when the layout gets round to it: the first one takes the focus at once.
    question->show();
    written->show();
    questions_.push_back(question);
    written_.push_back(written);
    // Connected after setChecked() above: showWrong() reads paper_, which still holds the previous
    // paper, or nothing, until the loop is over.
    connect(question, &QPushButton::toggled, this, [this, position] { showWrong(position); });
  }
  // Moved only now because the loop reads paper.questions; the showWrong() calls that follow need
  // paper_ in place. They give the buttons their first text and set which answer fields are
  // enabled.
  paper_ = std::move(paper);
  for (int p = 1; p <= static_cast<int>(questions_.size()); ++p) showWrong(p);
  minutesBox_->setValue(entered ? entered->minutes : 0);
  saveButton_->setEnabled(true);
  withdrawButton_->setVisible(entered.has_value());
  // Takes the focus out of the code field, which would otherwise swallow the digits meant for
  // keyPressEvent().
  if (!questions_.empty()) questions_.front()->setFocus();
}

// Brings one question's text and answer field in line with its button. position counts from 1 and
// must lie within the paper shown.
void PaperMarksDialog::showWrong(int position) {
  QPushButton* question = questions_[static_cast<std::size_t>(position - 1)];
  const PrintedQuestion& q = paper_->questions[static_cast<std::size_t>(position - 1)];
  const bool wrong = question->isChecked();
  // The question's text is filled in last, so a "%1" inside it is not taken for a placeholder.
  question->setText(kQuestionText.arg(position).arg(QString::fromStdString(q.question)) +
                    (wrong ? kWrongSuffix : QString()));
  written_[static_cast<std::size_t>(position - 1)]->setEnabled(wrong);
}

// Builds the marks from the widgets, positions ascending. With 3 and 7 checked and " 56 " beside
// 3, wrong is {3, 7} and written holds only 3 → "56". Text left beside a question that was
// unchecked again is ignored.
PaperMarks PaperMarksDialog::marks() const {
  PaperMarks marks;
  for (std::size_t i = 0; i < questions_.size(); ++i) {
    if (!questions_[i]->isChecked()) continue;
    const int position = static_cast<int>(i) + 1;
    marks.wrong.push_back(position);
    const QString written = written_[i]->text().trimmed();
    if (!written.isEmpty()) marks.written[position] = written.toStdString();
  }
  if (minutesBox_->value() > 0) marks.minutes = minutesBox_->value();
  return marks;
}

void PaperMarksDialog::save() {
  if (!paper_) return;
  // A paper with marks in the store is corrected, another is entered with the current time. If
  // either call throws, accept() is not reached and done_ keeps its old value.
  done_ = paper_->enteredPaper != 0 ? correctPaperMarks(folder_, *paper_, marks())
                                    : enterPaperMarks(folder_, *paper_, marks(), now_());
  accept();
}

void PaperMarksDialog::withdraw() {
  if (!paper_) return;
  // As in save(), a throw here skips accept().
  done_ = withdrawPaperMarks(folder_, *paper_);
  accept();
}

// Receives the keys the focused widget did not use, so digits typed into an answer field stay
// there. On a paper of 12 questions "1" focuses question 1, and "2" within a second moves on to
// question 12.
void PaperMarksDialog::keyPressEvent(QKeyEvent* event) {
  // A number reaches its question; the space bar on it (a button) marks it wrong or right.
  const QString text = event->text();
  if (text.size() == 1 && text[0].isDigit() && !questions_.empty()) {
    // isValid() comes first because elapsed() means nothing on a timer that was never started.
    if (!sinceDigit_.isValid() || sinceDigit_.elapsed() > kNumberPauseMs) typedNumber_.clear();
    typedNumber_ += text;
    sinceDigit_.start();
    int number = typedNumber_.toInt();
    // When the digits together name no question, the latest one starts a new number: on a paper of
    // 10, "1" then "2" makes 12, which is too high, so question 2 is focused.
    if (number < 1 || number > static_cast<int>(questions_.size())) {
      typedNumber_ = text;
      number = text.toInt();
    }
    // A lone digit can still be out of range, such as 0, or 7 on a paper of five; the focus then
    // stays put.
    if (number >= 1 && number <= static_cast<int>(questions_.size()))
      questions_[static_cast<std::size_t>(number - 1)]->setFocus();
    return;
  }
  QDialog::keyPressEvent(event);
}
