/*
 * Turns a paper's figures into the words of a table cell, a sort key or a one-line name. cellText
 * and sortKey take the same column numbers, but a score or time cell lists every hand-in while its
 * key is one value from the first. A figure that does not exist is passed about as an empty
 * optional; cellText leaves it blank and sortKey gives kNoValue. kept may be null, for a paper
 * without stored answers, and is tested before it is read.
 */
#include "paper_texts.h"

#include <QStringList>

#include "generator.h"
#include "layout_texts.h"

namespace {

// Indexed by PaperColumn, so the titles must stay in the order of that enum; columnTitle takes 0
// to kColumnCount - 1.
const QString kTitles[kColumnCount] = {QStringLiteral("日期时间"),       QStringLiteral("题量"),
                                       QStringLiteral("步数"),           QStringLiteral("运算"),
                                       QStringLiteral("成绩"),           QStringLiteral("用时"),
                                       QStringLiteral("每题用时"),       QStringLiteral("错题"),
                                       QStringLiteral("每分钟正确数字"), QStringLiteral("类型")};
const QString kAnswerTitles[kAnswerColumnCount] = {
    QStringLiteral("题号"),     QStringLiteral("题目"), QStringLiteral("孩子的答案"),
    QStringLiteral("正确答案"), QStringLiteral("对错"), QStringLiteral("用时（秒）"),
    QStringLiteral("题型")};
const QString kPractice = QStringLiteral("练习");
const QString kReview = QStringLiteral("复习");
const QString kDaily = QStringLiteral("每日");
const QString kTimeText = QStringLiteral("%1分%2秒");
const QString kNameText = QStringLiteral("%1 · %2 题");
const QString kNameScore = QStringLiteral(" · 成绩 %1");
const QString kNamePerQuestion = QStringLiteral(" · 每题 %1 秒");
const QString kJoin = QStringLiteral(" / ");  // the hand-ins of one paper, first to last
const QString kNoTime = QStringLiteral("?");  // a hand-in whose time line is missing
// Lower than 0, so a paper without the figure sorts below one whose figure is 0.
constexpr double kNoValue = -1;

QString timeText(const LogHandIn& h) {
  return h.hasTime() ? kTimeText.arg(h.minutes).arg(h.seconds) : kNoTime;
}

}  // namespace

QString columnTitle(int column) { return kTitles[column]; }

QString dateText(const LogPaper& paper) { return QString::fromStdString(paper.when.text()); }

QString signsText(const LogPaper& paper) {
  return QString::fromStdString(logSignsText(paper.signs));
}

std::optional<double> firstScore(const LogPaper& paper) {
  if (paper.handIns.empty()) return std::nullopt;
  return paper.handIns.front().score;
}

std::optional<double> secondsPerQuestion(const LogPaper& paper) {
  // The tests go in this order because front() may only be read once the list is known to have an
  // entry, and 0 questions must not reach the division.
  if (paper.handIns.empty() || !paper.handIns.front().hasTime() || paper.questionCount == 0)
    return std::nullopt;
  // 205 seconds for 10 questions give 20.5; the cast keeps the half that a division of whole
  // numbers would drop.
  return static_cast<double>(paper.handIns.front().totalSeconds()) / paper.questionCount;
}

QString scoreText(double score) { return QString::fromStdString(formatScore(score)); }

QString secondsText(double seconds) { return QString::number(seconds, 'f', 1); }

QString cellText(const LogPaper& paper, int column, const KeptFigures* kept) {
  switch (column) {
    case kDateColumn:
      return dateText(paper);
    case kCountColumn:
      return QString::number(paper.questionCount);
    case kStepsColumn:
      return QString::number(paper.steps);
    case kSignsColumn:
      return signsText(paper);
    case kScoreColumn: {
      if (paper.handIns.empty()) return kNotHandedIn;
      QStringList scores;
      // A first score of 80 and a second of 95 read "80 / 95".
      for (const LogHandIn& h : paper.handIns) scores << scoreText(h.score);
      return scores.join(kJoin);
    }
    // Without a hand-in the joined list is empty and so is the cell; the score column alone says
    // 未交卷. A hand-in without a time still adds its "?", so the times stay in step with the scores.
    case kTimeColumn: {
      QStringList times;
      for (const LogHandIn& h : paper.handIns) times << timeText(h);
      return times.join(kJoin);
    }
    case kPerQuestionColumn: {
      const auto seconds = secondsPerQuestion(paper);
      return seconds ? secondsText(*seconds) : QString();
    }
    case kWrongColumn:
      return kept ? QString::number(kept->wrong) : QString();
    case kDigitsPerMinuteColumn:
      return kept && kept->digitsPerMinute ? secondsText(*kept->digitsPerMinute) : QString();
    case kKindColumn:
      if (!kept) return {};
      // daily is tested first, so a paper that is both daily and review reads 每日.
      return kept->daily ? kDaily : kept->review ? kReview : kPractice;
    default:
      return {};
  }
}

QVariant sortKey(const LogPaper& paper, int column, const KeptFigures* kept) {
  switch (column) {
    case kDateColumn:
      // Seconds, not the text shown: as text, 10月 would come before 3月.
      return QVariant::fromValue<qlonglong>(paper.when.wallSeconds());
    case kCountColumn:
      return paper.questionCount;
    case kStepsColumn:
      return paper.steps;
    case kSignsColumn:
      return signsText(paper);
    case kScoreColumn:
      return firstScore(paper).value_or(kNoValue);
    case kTimeColumn:
      // The first hand-in alone decides the order, though the cell shows them all.
      return paper.handIns.empty() || !paper.handIns.front().hasTime()
                 ? kNoValue
                 : static_cast<double>(paper.handIns.front().totalSeconds());
    case kPerQuestionColumn:
      return secondsPerQuestion(paper).value_or(kNoValue);
    case kWrongColumn:
      return kept ? static_cast<double>(kept->wrong) : kNoValue;
    case kDigitsPerMinuteColumn:
      // Two cases end in kNoValue: nothing kept of the paper, and a kept paper without this
      // figure.
      return kept ? kept->digitsPerMinute.value_or(kNoValue) : kNoValue;
    case kKindColumn:
      // The word itself is the key, so equal kinds stand together and papers not kept share the
      // empty text.
      return cellText(paper, column, kept);
    default:
      return {};
  }
}

QString answerColumnTitle(int column) { return kAnswerTitles[column]; }

QString answerCellText(const KeptAnswer& answer, int column, std::optional<double> seconds) {
  switch (column) {
    case kPositionColumn:
      return QString::number(answer.position);
    case kQuestionColumn:
      return QString::fromStdString(answer.question);
    case kTypedColumn:
      return QString::fromStdString(answer.typed);
    case kRightAnswerColumn:
      return QString::fromStdString(answer.answer);
    case kMarkColumn:
      return answer.right ? kRightMark : kWrongMark;
    case kAnswerSecondsColumn:
      return seconds ? secondsText(*seconds) : QString();
    case kFormColumn:
      return QString::fromUtf8(formName(answer.form));
    default:
      return {};
  }
}

// Each part is added only when its figure exists: a paper not handed in ends after the question
// count, and one handed in without a time has its score but no seconds.
QString paperName(const LogPaper& paper) {
  QString name = kNameText.arg(dateText(paper)).arg(paper.questionCount);
  if (const auto score = firstScore(paper)) name += kNameScore.arg(scoreText(*score));
  if (const auto seconds = secondsPerQuestion(paper))
    name += kNamePerQuestion.arg(secondsText(*seconds));
  return name;
}
