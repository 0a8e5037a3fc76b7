// The printed 错题卷 and its key: the due mistakes under a heading that names the day and the
// child, two questions to a line in print a first-grader reads, room after each for the answer.
// The key has the same heading and layout with the answers filled in, so it matches its sheet.
#pragma once

#include <QDate>
#include <QFont>
#include <QStringList>

#include "line_device.h"

// 16 points of a font whose Latin letters are half its Chinese ones, so padding lines up columns.
[[nodiscard]] QFont mistakePaperFont();

// "2026年12月29日　小明": the date line under the heading of the sheet and of its key.
[[nodiscard]] QString mistakePaperDateLine(QDate day, const QString& child);

// The lines of a sheet: the heading, the date line, an empty line, then the questions two to a
// line (one when two do not fit the width), an empty line between rows. answers[i], when given,
// follows questions[i] ("7×8＝56"); the columns are those of the questions alone.
[[nodiscard]] QStringList mistakeSheetLines(const QFont& font, const QString& heading,
                                            const QString& dateLine, const QStringList& questions,
                                            const QStringList& answers);

// code: the sheet's "纸-7K2Q" after the date line's child, when it was kept; may be empty.
void printMistakePaper(LineDevice& device, const QStringList& questions, QDate day,
                       const QString& child, const QString& code = {});
// answers[i] belongs to questions[i] and is written after it ("7×8＝56").
void printMistakeAnswerKey(LineDevice& device, const QStringList& questions,
                           const QStringList& answers, QDate day, const QString& child);
