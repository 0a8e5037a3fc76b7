// The table as a CSV file a spreadsheet opens with its Chinese intact: UTF-8 with a byte-order
// mark, the table's columns, CR LF line ends.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "log_reader.h"
#include "mistake_book.h"

// The rows are indexes into log.papers, in the order they are to be written.
[[nodiscard]] QByteArray papersCsv(const LogContents& log, const std::vector<int>& rows);

// Writes the bytes to the file, replacing it; throws std::runtime_error with the reason.
void writeCsvFile(const QString& path, const QByteArray& bytes);

// The mistake book as it stands: question, answer, box, next due day, times wrong, last typed.
[[nodiscard]] QByteArray mistakesCsv(const MistakeBook& book);
