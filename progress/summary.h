// The summary line of the papers in view: counts, scores, time per question and the trend.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "log_reader.h"

struct ProgressSummary {
  int papers = 0;
  int handedIn = 0;
  std::optional<double> meanScore;
  std::optional<double> bestScore;
  std::optional<double> secondsPerQuestion;  // all the time over all the questions handed in
  // The mean score of the last 10 papers handed in, and of the up to 10 before them.
  std::optional<double> recentMean;
  std::optional<double> earlierMean;
  int earlierCount = 0;
};

inline constexpr int kTrendPapers = 10;

// rows: indexes into log.papers in time order.
[[nodiscard]] ProgressSummary summarize(const LogContents& log, const std::vector<int>& rows);
[[nodiscard]] QString summaryText(const ProgressSummary& summary);
