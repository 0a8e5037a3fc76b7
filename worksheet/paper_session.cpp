#include "paper_session.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <optional>
#include <iterator>

#include "answer_password.h"
#include "friendly_box.h"
#include "layout_texts.h"
#include "printed_paper.h"
#include "printer_line_device.h"
#include "review_paper.h"
#include "stored_mistakes.h"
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

QString spokenQuestion(int row, const QString& question) {
  return kSpokenQuestion.arg(row).arg(question).trimmed();
}

// x − remainder(x, 1) is the nearest whole number with halves going to the even one, whatever
// rounding mode the process runs in.
double roundHalfEven(double x) { return x - std::remainder(x, 1.0); }

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

PaperSession::PaperSession(const PaperControls& controls, SettingsSource settings,
                           Worksheet& worksheet, AnswerPassword& password, QuestionSource questions,
                           LogFactory logs, PrinterFactory printers, MonotonicClock clock)
    : c_(controls),
      settings_(std::move(settings)),
      worksheet_(worksheet),
      password_(password),
      questions_(std::move(questions)),
      logs_(std::move(logs)),
      printers_(std::move(printers)),
      clock_(std::move(clock)),
      keyTimes_(Worksheet::kRows) {
  if (!questions_)
    questions_ = [](const ExerciseSettings& s) { return drawQuestion(s, clockSeededSource()); };
  if (!logs_) logs_ = [] { return std::make_unique<ExerciseLog>(); };
  if (!printers_) printers_ = [] { return std::make_unique<PrinterLineDevice>(); };
  if (!clock_) {
    clock_ = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  }
  worksheet_.setAfterLastAnswer(c_.button2);
  speakAs(c_.lfen, spokenWith(kSpokenScore));
  speakAs(c_.label7, spokenFace);
  speakAs(c_.label129, spokenWith(kSpokenMinutes));
  speakAs(c_.label127, spokenWith(kSpokenSeconds));
  // The child's own edits only: typing, deleting, pasting, undoing. The paper's own clearing of
  // the rows is no edit.
  for (int i = 1; i <= Worksheet::kRows; ++i) {
    QLineEdit* entry = worksheet_.row(i).entry;
    QObject::connect(entry, &QLineEdit::textEdited, entry, [this, i] { entryEdited(i); });
  }
}

PaperSession::~PaperSession() = default;

void PaperSession::entryEdited(int row) {
  if (!timing_ || row > questionCount_) return;
  const std::int64_t ms = clock_() - paperStartMs_;
  KeyTimes& times = keyTimes_[static_cast<std::size_t>(row - 1)];
  if (!times.first) times.first = ms;
  times.last = ms;
}

void PaperSession::Button1Click() {
  ExerciseSettings settings = settings_();
  // With no operation ticked the operator draw would never end: refuse before touching anything.
  if (!anyOperationEnabled(settings)) {
    showFriendlyBox(c_.window, QString::fromUtf8(NoOperationError().what()));
    return;
  }

  // The due mistakes are looked up before anything changes: the box about them comes first.
  std::optional<ReviewPaper> review;
  if (mistakes_) {
    const int count = settings.questionCount > 0 ? settings.questionCount : questionCount_;
    const Mistakes mistakes = mistakes_();
    if (!mistakes.problem.empty()) {
      showFriendlyBox(c_.window, kOrdinaryInstead.arg(QString::fromStdString(mistakes.problem)));
    } else if (count > 0) {
      review.emplace(mistakes.book, count);
      if (review->dueCount() == 0) {
        review.reset();
        showFriendlyBox(c_.window, kNothingDue);
      }
    }
    nextMode_ = review ? PaperMode::kReview : PaperMode::kOrdinary;
  }

  c_.button3->setEnabled(true);
  c_.label7->setText(QString());
  c_.label6->hide();
  c_.lfen->hide();
  c_.button4->setText(kShowAnswers);
  c_.button4->setEnabled(true);
  c_.panel2->show();
  c_.panel1->show();
  c_.groupBox1->setTitle(kWorksheetTitle);
  c_.button2->setEnabled(true);
  // A list that chooses no count keeps the count of the paper before.
  if (settings.questionCount > 0) questionCount_ = settings.questionCount;
  settings.questionCount = questionCount_;

  const std::unique_ptr<ExerciseLog> log = logs_();
  log->beginPaper();
  // What the store will keep of this paper; the rows' times start again.
  drawn_ = KeptPaper{};
  drawn_.dateLine = log->dateLine();
  drawn_.drawnAtMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(log->paperTime().time_since_epoch())
          .count();
  drawn_.stepCount = settings.stepCount;
  drawn_.addEnabled = settings.addEnabled;
  drawn_.subEnabled = settings.subEnabled;
  drawn_.mulEnabled = settings.mulEnabled;
  drawn_.divEnabled = settings.divEnabled;
  drawn_.addLimit = settings.addLimit;
  drawn_.subLimit = settings.subLimit;
  drawn_.mulLimit = settings.mulLimit;
  drawn_.divLimit = settings.divLimit;
  drawn_.allowNegative = settings.allowNegative;
  drawn_.questionCount = questionCount_;
  drawn_.mode = nextMode_;
  keyTimes_.assign(Worksheet::kRows, KeyTimes{});
  paperStartMs_ = clock_();
  timing_ = true;

  worksheet_.openAnswers(questionCount_);
  for (int i = 1; i <= Worksheet::kRows; ++i) {
    const WorksheetRow row = worksheet_.row(i);
    row.question->setText(QString());
    row.result->hide();
    row.entry->setText(QString());
    row.entry->setAccessibleName(spokenQuestion(i, QString()));
    row.mark->hide();
  }

  const auto fresh = [&] { return questions_(settings); };
  for (int i = 1; i <= questionCount_; ++i) {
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
    const WorksheetRow row = worksheet_.row(i);
    row.result->setText(QString::fromStdString(q.answerText));
    row.question->setText(QString::fromStdString(q.questionText));
    row.entry->setAccessibleName(spokenQuestion(i, row.question->text()));
    log->writeQuestion(utf8(row.question->text()));
  }
  log->endPaper();

  // A running clock keeps its rhythm: the next tick may come sooner than a second.
  if (!c_.timer1->isActive()) c_.timer1->start();
  elapsedSeconds_ = 0;
  elapsedMinutes_ = 0;
  paperStartMs_ = clock_();  // the paper starts with its clock
  // The child's first digits go into the first answer, not into the button just pressed.
  if (questionCount_ > 0) worksheet_.row(1).entry->setFocus(Qt::OtherFocusReason);
}

void PaperSession::setReviewMode(MistakeSource mistakes) {
  mistakes_ = std::move(mistakes);
  if (!mistakes_) {
    mistakes_ = [this] {
      return storedMistakes(logs_()->file().parent_path() / AnswerStore::defaultPath());
    };
  }
}

void PaperSession::Timer1Timer() {
  ++elapsedSeconds_;
  if (elapsedSeconds_ == 60) {
    ++elapsedMinutes_;
    elapsedSeconds_ = 0;
  }
  c_.label127->setText(QString::number(elapsedSeconds_));
  c_.label129->setText(QString::number(elapsedMinutes_));
}

void PaperSession::Timer2Timer() {
  const WorksheetRow first = worksheet_.row(1);
  if (first.question->text().isEmpty() || !first.mark->isHidden()) c_.button2->setEnabled(false);
}

void PaperSession::Button2Click() {
  // A paper is handed in once: the first hand-in disables "交卷", and a press that was already
  // on its way does nothing.
  if (!c_.button2->isEnabled()) return;
  // The log is opened first: a missing log ends the hand-in with the clock still running.
  const std::unique_ptr<ExerciseLog> log = logs_();
  log->beginHandIn();

  c_.timer1->stop();
  timing_ = false;
  score_ = 0;
  std::vector<bool> right;
  for (int i = 1; i <= questionCount_; ++i) {
    const WorksheetRow row = worksheet_.row(i);
    right.push_back(row.entry->text() == row.result->text());
    if (right.back()) {
      row.mark->setText(kRightMark);
      row.mark->show();
      score_ += 100.0 / questionCount_;
    } else {
      row.mark->setText(kWrongMark);
      row.mark->show();
    }
  }
  c_.button2->setEnabled(false);
  // A corrected answer would stand beside its ×: the answers keep what was marked.
  worksheet_.closeAnswers();
  c_.label6->show();
  c_.lfen->show();

  // Each test that holds overrides the one before.
  if (roundHalfEven(score_) == 100) c_.label7->setText(kThreeSmiles);
  if (score_ >= 90 && score_ < 99.5) c_.label7->setText(kTwoSmiles);
  if (score_ >= 60 && score_ < 90) c_.label7->setText(kOneSmile);
  if (score_ < 60) c_.label7->setText(kFrown);

  c_.lfen->setText(QString::fromStdString(formatScore(score_)));
  try {
    log->writeHandIn(utf8(c_.lfen->text()), utf8(c_.label129->text()), utf8(c_.label127->text()));
  } catch (...) {
    // The log's own error is the one shown; the child's answers are kept all the same, and a
    // store that fails too adds no second box.
    try {
      keepPaper(log->file(), right);
    } catch (const StoreError&) {
    }
    throw;
  }
  // Whatever becomes of the store, the hand-in above stands as it is.
  try {
    keepPaper(log->file(), right);
  } catch (const StoreError& e) {
    showFriendlyBox(c_.window, kNotKeptMessage.arg(QString::fromUtf8(e.what())));
  }
}

void PaperSession::keepPaper(const std::filesystem::path& logFile, const std::vector<bool>& right) {
  KeptPaper paper = drawn_;
  paper.handedInAtMs = paper.drawnAtMs + (clock_() - paperStartMs_);
  paper.questionCount = questionCount_;
  paper.score = utf8(c_.lfen->text());
  paper.minutes = c_.label129->text().toInt();
  paper.seconds = c_.label127->text().toInt();
  for (int i = 1; i <= questionCount_; ++i) {
    const WorksheetRow row = worksheet_.row(i);
    KeptAnswer a;
    a.position = i;
    a.question = utf8(row.question->text());
    a.answer = utf8(row.result->text());
    a.typed = utf8(row.entry->text());
    a.right = right[static_cast<std::size_t>(i - 1)];
    a.firstKeyMs = keyTimes_[static_cast<std::size_t>(i - 1)].first;
    a.lastKeyMs = keyTimes_[static_cast<std::size_t>(i - 1)].last;
    paper.answers.push_back(std::move(a));
  }
  // The store lies beside the log; it is opened at its first paper and held from then on.
  const std::filesystem::path file = logFile.parent_path() / AnswerStore::defaultPath();
  if (!store_ || store_->file() != file) store_ = std::make_unique<AnswerStore>(file);
  store_->keep(paper);
}

void PaperSession::Button3Click() {
  const std::unique_ptr<LineDevice> device = printers_();
  QStringList questions;
  for (int i = 1; i <= questionCount_; ++i) questions << worksheet_.row(i).question->text();
  printPaper(*device, printedPaperFont(), questions);
}

void PaperSession::Button4Click() {
  if (c_.button4->text() == kShowAnswers) {
    // A password changed since (in the progress book or with suanlingbao-passwd) counts from
    // this press on, without a restart.
    password_ = AnswerPassword();
    c_.edit5->show();
    c_.button4->setText(kEnterPassword);
  }
  if (c_.button4->text() == kHideAnswers) {
    for (int i = 1; i <= questionCount_; ++i) {
      QLabel* result = worksheet_.row(i).result;
      if (!result->isHidden()) result->hide();
    }
    c_.button4->setText(kShowAnswers);
  }
}

void PaperSession::Edit5Change() {
  if (!password_.matches(c_.edit5->text())) return;
  for (int i = 1; i <= questionCount_; ++i) {
    QLabel* result = worksheet_.row(i).result;
    if (!result->isHidden()) continue;
    result->show();
    c_.button4->setText(kHideAnswers);
    // Clearing the field runs this handler once more through its change signal; the empty
    // text matches nothing, so that run changes nothing.
    c_.edit5->clear();
    c_.edit5->hide();
  }
}
