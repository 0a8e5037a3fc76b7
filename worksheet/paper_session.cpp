#include "paper_session.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <cmath>
#include <iterator>

#include "answer_password.h"
#include "friendly_box.h"
#include "layout_texts.h"
#include "printed_paper.h"
#include "printer_line_device.h"
#include "spoken_label.h"
#include "worksheet.h"

namespace {

const QString kWorksheetTitle = QStringLiteral("题目");
const QString kEnterPassword = QStringLiteral("请输入密码");
const QString kHideAnswers = QStringLiteral("隐藏答案");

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
                           LogFactory logs, PrinterFactory printers)
    : c_(controls),
      settings_(std::move(settings)),
      worksheet_(worksheet),
      password_(password),
      questions_(std::move(questions)),
      logs_(std::move(logs)),
      printers_(std::move(printers)) {
  if (!questions_)
    questions_ = [](const ExerciseSettings& s) { return drawQuestion(s, clockSeededSource()); };
  if (!logs_) logs_ = [] { return std::make_unique<ExerciseLog>(); };
  if (!printers_) printers_ = [] { return std::make_unique<PrinterLineDevice>(); };
  worksheet_.setAfterLastAnswer(c_.button2);
  speakAs(c_.lfen, spokenWith(kSpokenScore));
  speakAs(c_.label7, spokenFace);
  speakAs(c_.label129, spokenWith(kSpokenMinutes));
  speakAs(c_.label127, spokenWith(kSpokenSeconds));
}

void PaperSession::Button1Click() {
  ExerciseSettings settings = settings_();
  // With no operation ticked the operator draw would never end: refuse before touching anything.
  if (!anyOperationEnabled(settings)) {
    showFriendlyBox(c_.window, QString::fromUtf8(NoOperationError().what()));
    return;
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

  worksheet_.openAnswers(questionCount_);
  for (int i = 1; i <= Worksheet::kRows; ++i) {
    const WorksheetRow row = worksheet_.row(i);
    row.question->setText(QString());
    row.result->hide();
    row.entry->setText(QString());
    row.entry->setAccessibleName(spokenQuestion(i, QString()));
    row.mark->hide();
  }

  for (int i = 1; i <= questionCount_; ++i) {
    Question q;
    try {
      q = questions_(settings);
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
  // The child's first digits go into the first answer, not into the button just pressed.
  if (questionCount_ > 0) worksheet_.row(1).entry->setFocus(Qt::OtherFocusReason);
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
  score_ = 0;
  for (int i = 1; i <= questionCount_; ++i) {
    const WorksheetRow row = worksheet_.row(i);
    if (row.entry->text() == row.result->text()) {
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
  log->writeHandIn(utf8(c_.lfen->text()), utf8(c_.label129->text()), utf8(c_.label127->text()));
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
