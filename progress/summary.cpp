/*
 * Reduces the chosen papers to counts, means and a trend, then words them as one line. The scores
 * are gathered in row order and the trend is cut from the end of that list, so rows out of time
 * order would falsify it. Figures without data stay empty, and the text leaves their parts out.
 */
#include "summary.h"

#include <algorithm>
#include <numeric>

#include "paper_texts.h"

namespace {

const QString kCounts = QStringLiteral("共 %1 张试卷，交卷 %2 张");
const QString kMean = QStringLiteral("平均成绩 %1");
const QString kBest = QStringLiteral("最高 %1");
const QString kPerQuestion = QStringLiteral("平均每题用时 %1 秒");
const QString kTrend = QStringLiteral("走势：最近 %1 张平均 %2，之前 %3 张平均 %4，%5");
const QString kUp = QStringLiteral("升 %1 分");
const QString kDown = QStringLiteral("降 %1 分");
const QString kSame = QStringLiteral("持平");
const QString kNoTrend = QStringLiteral("走势：交卷超过 %1 张后显示").arg(kTrendPapers);
const QString kSeparator = QStringLiteral(" · ");

// Covers from up to but not including to; an empty range would divide by zero.
double mean(const std::vector<double>& values, std::size_t from, std::size_t to) {
  return std::accumulate(values.begin() + from, values.begin() + to, 0.0) / (to - from);
}

}  // namespace

ProgressSummary summarize(const LogContents& log, const std::vector<int>& rows) {
  ProgressSummary s;
  std::vector<double> scores;
  double seconds = 0;
  double questions = 0;
  for (const int row : rows) {
    const LogPaper& paper = log.papers[static_cast<std::size_t>(row)];
    ++s.papers;
    const auto score = firstScore(paper);
    if (!score) continue;
    ++s.handedIn;
    scores.push_back(*score);
    // A paper without a time or questions adds to neither sum, so it cannot skew the pace.
    if (paper.handIns.front().hasTime() && paper.questionCount > 0) {
      seconds += static_cast<double>(paper.handIns.front().totalSeconds());
      questions += paper.questionCount;
    }
  }
  if (scores.empty()) return s;
  s.meanScore = mean(scores, 0, scores.size());
  s.bestScore = *std::max_element(scores.begin(), scores.end());
  if (questions > 0) s.secondsPerQuestion = seconds / questions;
  if (scores.size() > static_cast<std::size_t>(kTrendPapers)) {
    const std::size_t recentFrom = scores.size() - kTrendPapers;
    // 13 scores give recentFrom 3 and earlierFrom 0, so ten papers are compared with three; 25
    // give 15 and 5, and the oldest five are ignored. Comparing before subtracting keeps the
    // unsigned value from wrapping.
    const std::size_t earlierFrom = recentFrom > kTrendPapers ? recentFrom - kTrendPapers : 0;
    s.recentMean = mean(scores, recentFrom, scores.size());
    s.earlierMean = mean(scores, earlierFrom, recentFrom);
    s.earlierCount = static_cast<int>(recentFrom - earlierFrom);
  }
  return s;
}

QString summaryText(const ProgressSummary& s) {
  QStringList parts{kCounts.arg(s.papers).arg(s.handedIn)};
  if (s.meanScore) parts << kMean.arg(scoreText(*s.meanScore));
  if (s.bestScore) parts << kBest.arg(scoreText(*s.bestScore));
  if (s.secondsPerQuestion) parts << kPerQuestion.arg(secondsText(*s.secondsPerQuestion));
  if (s.recentMean && s.earlierMean) {
    const double change = *s.recentMean - *s.earlierMean;
    const QString rounded = scoreText(std::abs(change));
    // Decided on the rounded text, so a change shown as 0 reads as level, not as a rise or fall.
    const QString direction = rounded == QStringLiteral("0") ? kSame
                              : change > 0                   ? kUp.arg(rounded)
                                                             : kDown.arg(rounded);
    parts << kTrend.arg(kTrendPapers)
                 .arg(scoreText(*s.recentMean))
                 .arg(s.earlierCount)
                 .arg(scoreText(*s.earlierMean))
                 .arg(direction);
  } else if (s.handedIn > 0) {
    // Reached with one to ten scores, when no earlier paper is left to compare with.
    parts << kNoTrend;
  }
  return parts.join(kSeparator);
}
