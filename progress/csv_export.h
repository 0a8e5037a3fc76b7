// The table as a CSV file a spreadsheet opens with its Chinese intact: UTF-8 with a byte-order
// mark, the table's columns, CR LF line ends.
#pragma once

#include <QByteArray>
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
// the question, what the child typed, the right answer, √ or ×, and the seconds it took.
[[nodiscard]] QByteArray answersCsv(const std::vector<KeptPaper>& papers);

// The files of a folder's records that nothing may write over: the log, 题目.txt beside it, the
// answer store and the store's -wal, -shm and -journal.
[[nodiscard]] QStringList recordFiles(const QString& log);

// Why an export (or the chart) must not be written to `out`, in one Chinese sentence, or empty
// when it may: `out` is, or leads to, one of the records (the same file, however named), is there
// and is not a regular file, or is a .txt or .sqlite file there already that is not our CSV.
[[nodiscard]] QString exportRefusal(const QString& out, const QStringList& records);

// Writes the bytes to a new file, or replaces a regular file that is none of the records; throws
// std::runtime_error with the reason.
void writeExportFile(const QString& path, const QByteArray& bytes, const QStringList& records);

// The mistake book as it stands, its items and then the learned ones: question, answer, state
// (该复习 / 等待 / 已学会), box, next due day, earliest day to be learned, day learned, times
// wrong, last typed.
[[nodiscard]] QByteArray mistakesCsv(const MistakeBook& book);
