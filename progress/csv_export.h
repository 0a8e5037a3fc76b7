// The table as a CSV file a spreadsheet opens with its Chinese intact: UTF-8 with a byte-order
// mark, the table's columns, CR LF line ends.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

#include "kept_answers.h"
#include "kept_match.h"
#include "log_reader.h"
#include "mistake_book.h"

// The rows are indexes into log.papers, in the order they are to be written; kept fills the
// answer store's columns.
[[nodiscard]] QByteArray papersCsv(const LogContents& log, const std::vector<int>& rows,
                                   const KeptDetails* kept = nullptr);

// Every kept answer, one row each, papers in the order they were kept: the date line, the row,
// the question as shown, what the child typed, the right answer, √ or ×, the seconds it took and
// the question's form (题型).
[[nodiscard]] QByteArray answersCsv(const std::vector<KeptPaper>& papers);

// The mistake book as it stands, its items and then the learned ones: question, answer, state
// (该复习 / 等待 / 已学会), box, next due day, earliest day to be learned, day learned, times
// wrong, last typed.
[[nodiscard]] QByteArray mistakesCsv(const MistakeBook& book);

// Every header line our CSVs start with, those of earlier versions too: a file that starts with
// one of them is an export of ours.
[[nodiscard]] QList<QByteArray> ourCsvHeaders();

// One line of our CSVs: the cells in UTF-8, quoted where a comma, quote or line end needs it,
// ended with CR LF; and the byte order mark every one of them starts with.
[[nodiscard]] QByteArray csvLine(const QStringList& cells);
[[nodiscard]] QByteArray csvStart();
