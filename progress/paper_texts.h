// What the progress book says about one paper: the table's columns, their texts and sort keys.
// The table, the CSV and the chart's hover text all take their words from here.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

#include "kept_answers.h"
#include "kept_match.h"
#include "log_reader.h"

enum PaperColumn {
  kDateColumn,
  kCountColumn,
  kStepsColumn,
  kSignsColumn,
  kScoreColumn,
  kTimeColumn,
  kPerQuestionColumn,
  kWrongColumn,            // from the answer store; empty for a paper it does not hold
  kDigitsPerMinuteColumn,  // likewise
  kKindColumn,             // 练习, 复习 or 每日, likewise
  kColumnCount
};

// The columns of one paper's kept answers, in the details and the answers CSV.
enum AnswerColumn {
  kPositionColumn,
  kQuestionColumn,
  kTypedColumn,
  kRightAnswerColumn,
  kMarkColumn,
  kAnswerSecondsColumn,
  kFormColumn,  // 题型: 求得数, 填空, 比大小, 有余数的除法, 括号
  kAnswerColumnCount
};

inline const QString kNotHandedIn = QStringLiteral("未交卷");

[[nodiscard]] QString columnTitle(int column);
// kept: what the answer store holds of the paper, if anything.
[[nodiscard]] QString cellText(const LogPaper& paper, int column,
                               const KeptFigures* kept = nullptr);
// Numbers sort as numbers; a paper not handed in (or not kept) sorts below every figure.
[[nodiscard]] QVariant sortKey(const LogPaper& paper, int column,
                               const KeptFigures* kept = nullptr);

[[nodiscard]] QString answerColumnTitle(int column);
// seconds: the time the answer took (secondsPerAnswer), none for a row never touched.
[[nodiscard]] QString answerCellText(const KeptAnswer& answer, int column,
                                     std::optional<double> seconds);

[[nodiscard]] QString dateText(const LogPaper& paper);   // "2024年3月8日 14:05:09"
[[nodiscard]] QString signsText(const LogPaper& paper);  // "＋×", in the order ＋ － × ÷
// The first hand-in's score; a later hand-in is shown beside it but does not replace it.
[[nodiscard]] std::optional<double> firstScore(const LogPaper& paper);
// The first hand-in's time divided by the question count.
[[nodiscard]] std::optional<double> secondsPerQuestion(const LogPaper& paper);
[[nodiscard]] QString scoreText(double score);      // "0.##", as the window showed it
[[nodiscard]] QString secondsText(double seconds);  // one decimal: "20.5"
// "2024年3月8日 14:05:09 · 10 题 · 成绩 90 · 每题 20.5 秒": names a paper in the chart.
[[nodiscard]] QString paperName(const LogPaper& paper);
