// The class book's three tables as texts, the one place the window and its CSV take them from,
// so the file says what the screen shows.
#pragma once

#include <QStringList>

#include "class_book.h"

[[nodiscard]] QStringList pupilHeaders();
[[nodiscard]] QStringList pupilCells(const classroom::ClassPupil& pupil);
[[nodiscard]] QStringList factHeaders();
[[nodiscard]] QStringList factCells(const classroom::ClassFact& fact);
[[nodiscard]] QStringList commonMistakeHeaders();
[[nodiscard]] QStringList commonMistakeCells(const classroom::CommonMistake& mistake);

// The class book as a CSV file: UTF-8 with a byte-order mark, CR LF, the pupils' table, then the
// class's facts and the week's common mistakes, each under a title line.
[[nodiscard]] QByteArray classBookCsv(const classroom::ClassBook& book);
// Its first line, by which a later export knows the file for one of ours.
[[nodiscard]] QByteArray classBookCsvHeader();
