// Where 算灵宝 is, for 练习错题 to start its review.
#pragma once

#include <QString>

// The program beside the progress book (installed, the two lie side by side), else in a build
// tree's sibling folder ui/, else the first on PATH; empty when there is none.
[[nodiscard]] QString findReviewProgram(const QString& progressBookDir);
