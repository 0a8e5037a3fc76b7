// The answer key of a paper, on the printed paper's layout.
#pragma once

#include <QFont>
#include <QStringList>

#include "line_device.h"

// Three empty lines, "答案", then for each question an empty line and the question followed by
// its answer ("37＋52＝89"). answers[i] belongs to questions[i]; an empty one leaves the
// question as it stands.
void printAnswerKey(LineDevice& device, const QFont& font, const QStringList& questions,
                    const QStringList& answers);
