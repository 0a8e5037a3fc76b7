#include "paper_session.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "answer_password.h"
#include "daily_paper.h"
#include "friendly_box.h"
#include "layout_texts.h"
#include "printed_paper.h"
#include "printer_line_device.h"
#include "repeats_notice.h"
#include "review_paper.h"
#include "spoken_label.h"
#include "worksheet.h"

namespace {

const QString kWorksheetTitle = QStringLiteral("题目");
const QString kEnterPassword = QStringLiteral("请输入密码");
const QString kHideAnswers = QStringLiteral("隐藏答案");
// %1: the store's reason, a clause of its own.
const QString kNotKeptMessage =
    QStringLiteral("这张试卷的答题明细没能保存，因为%1；成绩已经记在题目.txt里。");
const QString kNothingDue = QStringLiteral("今天没有要复习的错题");
const QString kOrdinaryInstead = QStringLiteral("%1，这次出一张普通的试卷。");

// The faces "JJJ", "JJ", "J" and "L" of the Wingdings font, drawn with the Unicode faces.
const QString kThreeSmiles = QStringLiteral("☺☺☺");
const QString kTwoSmiles = QStringLiteral("☺☺");
const QString kOneSmile = QStringLiteral("☺");
const QString kFrown = QStringLiteral("☹");

// What a screen reader says for the rows and the results.
const QString kSpokenQuestion = QStringLiteral("第%1题 %2");
const QString kSpokenScore = QStringLiteral("成绩%1分");
const QString kSpokenMinutes = QStringLiteral("用时%1分");
const QString kSpokenSeconds = QStringLiteral("%1秒");
const QString kSpokenSmiles[] = {QString(), QStringLiteral("一个笑脸"), QStringLiteral("两个笑脸"),
                                 QStringLiteral("三个笑脸")};
const QString kSpokenFrown = QStringLiteral("一个哭脸");

QString spokenFace(const QString& face) {
  if (face == kFrown) return kSpokenFrown;
  const qsizetype smiles = face.count(kOneSmile);
  return smiles < std::ssize(kSpokenSmiles) ? kSpokenSmiles[smiles] : face;
}

// An empty label says nothing.
SpokenText spokenWith(const QString& pattern) {
  return
      [pattern](const QString& shown) { return shown.isEmpty() ? QString() : pattern.arg(shown); };
}

QString spokenRow(int row, const QString& question, QuestionForm form = QuestionForm::kResult) {
  return kSpokenQuestion.arg(row).arg(spokenQuestion(form, question)).trimmed();
}

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Tells when the child moves into an answer field. The cursor that "出题" puts into the first
// answer is the program's move, not the child's.
class EnteredWatch : public QObject {
 public:
  EnteredWatch(QObject* field, std::function<void()> entered)
      : QObject(field), entered_(std::move(entered)) {
    field->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::OtherFocusReason)
      entered_();
    return false;
  }

 private:
  std::function<void()> entered_;
};

const QString& faceText(Face face) {
  static const QString none;
  switch (face) {
    case Face::kThreeSmiles:
      return kThreeSmiles;
    case Face::kTwoSmiles:
      return kTwoSmiles;
    case Face::kOneSmile:
      return kOneSmile;
    case Face::kFrown:
      return kFrown;
    case Face::kNone:
      break;
  }
  return none;
}

}  // namespace

PaperSession::PaperSession(const PaperControls& controls, SettingsSource settings,
                           Worksheet& worksheet, AnswerPassword& password, QuestionSource questions,
                           LogFactory logs, PrinterFactory printers, MonotonicClock clock)
    : window_(controls.window),
      drawButton_(controls.drawButton),
      handInButton_(controls.handInButton),
      printButton_(controls.printButton),
      answersButton_(controls.answersButton),
      passwordField_(controls.passwordField),
      scoreCaption_(controls.scoreCaption),
      scoreLabel_(controls.scoreLabel),
      faceLabel_(controls.faceLabel),
      secondsLabel_(controls.secondsLabel),
      minutesLabel_(controls.minutesLabel),
      paperBox_(controls.paperBox),
      leftPanel_(controls.leftPanel),
      rightPanel_(controls.rightPanel),
      clockTimer_(controls.clockTimer),
      handInWatcher_(controls.handInWatcher),
      settings_(std::move(settings)),
      worksheet_(worksheet),
      password_(password),
      questions_(std::move(questions)),
      logs_(std::move(logs)),
      printers_(std::move(printers)),
      paper_(std::move(clock)) {
  if (!questions_)
    questions_ = [](const ExerciseSettings& s) { return drawQuestion(s, clockSeededSource()); };
  if (!logs_) logs_ = [] { return std::make_unique<ExerciseLog>(); };
  if (!printers_) printers_ = [] { return std::make_unique<PrinterLineDevice>(); };
  worksheet_.setAfterLastAnswer(handInButton_);
  speakAs(scoreLabel_, spokenWith(kSpokenScore));
  speakAs(faceLabel_, spokenFace);
  speakAs(minutesLabel_, spokenWith(kSpokenMinutes));
  speakAs(secondsLabel_, spokenWith(kSpokenSeconds));
  // The paper follows each field's text; only the child's own edits (typing, deleting, pasting,
  // undoing) time the row, not the paper's own clearing of the rows.
  for (int i = 1; i <= Worksheet::kRows; ++i) {
    QLineEdit* entry = worksheet_.row(i).entry;
    QObject::connect(entry, &QLineEdit::textChanged, entry,
                     [this, i](const QString& text) { paper_.setTyped(i, utf8(text)); });
    QObject::connect(entry, &QLineEdit::textEdited, entry, [this, i] { paper_.edited(i); });
    new EnteredWatch(entry, [this, i] { paper_.entered(i); });
  }
}

PaperSession::~PaperSession() = default;

void PaperSession::Button1Click() {
  ExerciseSettings settings = settings_();
  // With no operation ticked the operator draw would never end: refuse before touching anything.
  if (!anyOperationEnabled(settings)) {
    showFriendlyBox(window_, QString::fromUtf8(NoOperationError().what()));
    return;
  }

  // The due mistakes are looked up before anything changes: the box about them comes first.
  std::optional<ReviewPaper> review;
  if (papers_) {
    ExerciseSettings planned = settings;
    if (planned.questionCount <= 0) planned.questionCount = paper_.questionCount();
    const Papers papers = papers_();
    if (!papers.problem.empty())
      showFriendlyBox(window_, kOrdinaryInstead.arg(QString::fromStdString(papers.problem)));
    else if (planned.questionCount > 0)
      review.emplace(planDailyPaper(papers.papers, planned, dailyClock_()).questions);
    nextMode_ = PaperMode::kDaily;
  } else if (mistakes_) {
    const int count = settings.questionCount > 0 ? settings.questionCount : paper_.questionCount();
    const Mistakes mistakes = mistakes_();
    if (!mistakes.problem.empty()) {
      showFriendlyBox(window_, kOrdinaryInstead.arg(QString::fromStdString(mistakes.problem)));
    } else if (count > 0) {
      review.emplace(mistakes.book, count);
      if (review->dueCount() == 0) {
        review.reset();
        showFriendlyBox(window_, kNothingDue);
      }
    }
    nextMode_ = review ? PaperMode::kReview : PaperMode::kOrdinary;
  }
  // A paper without repeats that its settings cannot fill with different questions says so first.
  const int rows = settings.questionCount > 0 ? settings.questionCount : paper_.questionCount();
  const QString repeats =
      repeatsNotice(settings, rows - (review ? static_cast<int>(review->dueCount()) : 0));
  if (!repeats.isEmpty()) showFriendlyBox(window_, repeats);

  printButton_->setEnabled(true);
  faceLabel_->setText(QString());
  scoreCaption_->hide();
  scoreLabel_->hide();
  answersButton_->setText(kShowAnswers);
  answersButton_->setEnabled(true);
  rightPanel_->show();
  leftPanel_->show();
  paperBox_->setTitle(kWorksheetTitle);
  handInButton_->setEnabled(true);
  // A list that chooses no count keeps the count of the paper before.
  paper_.chooseCount(settings.questionCount);
  const int count = paper_.questionCount();
  settings.questionCount = count;

  const std::unique_ptr<ExerciseLog> log = logs_();
  log->beginPaper();
  paper_.begin(
      settings, nextMode_, log->dateLine(),
      std::chrono::duration_cast<std::chrono::milliseconds>(log->paperTime().time_since_epoch())
          .count());

  worksheet_.openAnswers(count);
  for (int i = 1; i <= Worksheet::kRows; ++i) {
    const WorksheetRow row = worksheet_.row(i);
    row.question->setText(QString());
    row.result->hide();
    row.entry->setText(QString());
    row.entry->setAccessibleName(spokenRow(i, QString()));
    row.mark->hide();
    worksheet_.setForm(i, QuestionForm::kResult);
  }

  // The paper options (from a child's settings file) draw over the whole paper, so no question
  // comes twice nor repeats a due one; without them each row is the plain draw.
  std::optional<PaperDraw> optioned;
  if (hasPaperOptions(settings))
    optioned.emplace(settings, review ? review->dueTexts() : std::set<std::string>{});
  const auto fresh = [&] {
    return optioned ? optioned->next(clockSeededSource()) : questions_(settings);
  };
  for (int i = 1; i <= count; ++i) {
    Question q;
    try {
      q = review ? review->next(fresh) : fresh();
    } catch (...) {
      // The paper ends at this row: the log keeps what the rows show, and the draw's error is
      // the one the user needs to see, even if the log cannot be written as well.
      try {
        log->endPaper();
      } catch (...) {
      }
      throw;
    }
    paper_.addQuestion(q);
    const WorksheetRow row = worksheet_.row(i);
    const QString question = QString::fromStdString(paper_.question(i));
    row.result->setText(QString::fromStdString(paper_.answer(i)));
    row.question->setText(question);
    row.entry->setAccessibleName(spokenRow(i, question, paper_.form(i)));
    if (paper_.form(i) != QuestionForm::kResult) worksheet_.setForm(i, paper_.form(i));
    log->writeQuestion(paper_.question(i));
  }
  log->endPaper();

  // A running clock keeps its rhythm: the next tick may come sooner than a second.
  if (!clockTimer_->isActive()) clockTimer_->start();
  paper_.startClock();
  // The child's first digits go into the first answer, not into the button just pressed.
  if (count > 0) worksheet_.row(1).entry->setFocus(Qt::OtherFocusReason);
}

void PaperSession::setReviewMode(MistakeSource mistakes) {
  mistakes_ = std::move(mistakes);
  if (!mistakes_) mistakes_ = [this] { return storedMistakes(answerStoreBeside(logs_()->file())); };
}

void PaperSession::setDailyMode(PaperSource papers, WallClock now) {
  papers_ = std::move(papers);
  if (!papers_) papers_ = [this] { return storedPapers(answerStoreBeside(logs_()->file())); };
  dailyClock_ = now ? std::move(now) : WallClock([] { return std::chrono::system_clock::now(); });
}

void PaperSession::Timer1Timer() {
  paper_.tick();
  secondsLabel_->setText(QString::number(paper_.shownSeconds()));
  minutesLabel_->setText(QString::number(paper_.shownMinutes()));
}

void PaperSession::Timer2Timer() {
  if (paper_.question(1).empty() || !worksheet_.row(1).mark->isHidden())
    handInButton_->setEnabled(false);
}

void PaperSession::Button2Click() {
  // A paper is handed in once: the first hand-in disables "交卷", and a press that was already
  // on its way does nothing.
  if (!handInButton_->isEnabled()) return;
  // The log is opened first: a missing log ends the hand-in with the clock still running.
  const std::unique_ptr<ExerciseLog> log = logs_();
  log->beginHandIn();

  clockTimer_->stop();
  const HandIn handIn = paper_.handIn();
  paintHandIn(handIn);
  try {
    log->writeHandIn(handIn.scoreText, std::to_string(handIn.minutes),
                     std::to_string(handIn.seconds));
  } catch (...) {
    // The log's own error is the one shown; the child's answers are kept all the same, and a
    // store that fails too adds no second box.
    try {
      keep(log->file(), handIn.kept);
    } catch (const StoreError&) {
    }
    throw;
  }
  // Whatever becomes of the store, the hand-in above stands as it is.
  try {
    keep(log->file(), handIn.kept);
  } catch (const StoreError& e) {
    showFriendlyBox(window_, kNotKeptMessage.arg(QString::fromUtf8(e.what())));
    return;
  }
  if (paperKept_) paperKept_();
  for (const auto& kept : alsoKept_) kept();
}

void PaperSession::paintHandIn(const HandIn& handIn) {
  for (int i = 1; i <= static_cast<int>(handIn.right.size()); ++i)
    worksheet_.mark(i, handIn.right[static_cast<std::size_t>(i - 1)]);
  handInButton_->setEnabled(false);
  // A corrected answer would stand beside its ×: the answers keep what was marked.
  worksheet_.closeAnswers();
  scoreCaption_->show();
  scoreLabel_->show();
  // The face label keeps its text when no face is chosen.
  if (handIn.face != Face::kNone) faceLabel_->setText(faceText(handIn.face));
  scoreLabel_->setText(QString::fromStdString(handIn.scoreText));
}

void PaperSession::keep(const std::filesystem::path& logFile, const KeptPaper& paper) {
  // The store lies beside the log; it is opened at its first paper and held from then on.
  const std::filesystem::path file = answerStoreBeside(logFile);
  if (!store_ || store_->file() != file) store_ = std::make_unique<AnswerStore>(file);
  store_->keep(paper);
}

void PaperSession::Button3Click() {
  const std::unique_ptr<LineDevice> device = printers_();
  QStringList questions;
  for (int i = 1; i <= paper_.questionCount(); ++i)
    questions << QString::fromStdString(paper_.question(i));
  printPaper(*device, printedPaperFont(), questions);
}

void PaperSession::Button4Click() {
  if (answersButton_->text() == kShowAnswers) {
    // A password changed since (in the progress book or with suanlingbao-passwd) counts from
    // this press on, without a restart.
    password_ = AnswerPassword();
    passwordField_->show();
    answersButton_->setText(kEnterPassword);
  }
  if (answersButton_->text() == kHideAnswers) {
    for (int i = 1; i <= paper_.questionCount(); ++i) {
      QLabel* result = worksheet_.row(i).result;
      if (!result->isHidden()) result->hide();
    }
    answersButton_->setText(kShowAnswers);
  }
}

void PaperSession::Edit5Change() {
  if (!password_.matches(passwordField_->text())) return;
  for (int i = 1; i <= paper_.questionCount(); ++i) {
    QLabel* result = worksheet_.row(i).result;
    if (!result->isHidden()) continue;
    result->show();
    answersButton_->setText(kHideAnswers);
    // Clearing the field runs this handler once more through its change signal; the empty
    // text matches nothing, so that run changes nothing.
    passwordField_->clear();
    passwordField_->hide();
  }
}
