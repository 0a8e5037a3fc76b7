// Which kept paper of the answer store holds the answers of which paper of the log. They are
// linked by the date line; papers drawn within the same second are told apart by their
// questions, and then by the order they were drawn in.
#pragma once

#include <QString>
#include <vector>

#include "kept_answers.h"
#include "log_reader.h"

// For each paper of the log, the index in `kept` of its first kept hand-in (the one the table's
// score is), or -1: not handed in, handed in before the store, or not kept.
[[nodiscard]] std::vector<int> matchKeptPapers(const LogContents& log,
                                               const std::vector<KeptPaper>& kept);

// 答题记录.sqlite in the folder of the log (or in the folder itself, when a folder is named).
[[nodiscard]] QString answerStoreBeside(const QString& logOrFolder);
