// Where 算灵宝 is, for 练习错题 to start its review.
#pragma once

#include <QString>
#include <QStringList>

// The program beside the progress book (installed, the two lie side by side), else in a build
// tree's sibling folder ui/, else the first on PATH; empty when there is none.
[[nodiscard]] QString findReviewProgram(const QString& progressBookDir);

// "练习错题": starts 算灵宝 with the review's arguments (--review, after --child NAME for a
// child) in the log's folder, on its own; throws std::runtime_error with the reason when it
// cannot. program: the one to start; empty: the one found as above from this program's folder.
void startReview(QString program, const QStringList& arguments, const QString& logFolder);
