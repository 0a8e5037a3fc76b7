// The printed paper and its answer key: the same sheet with another heading, in the question
// labels' font, on any line device (the default printer is PrinterLineDevice).
#pragma once

#include <QFont>
#include <QStringList>

#include "line_device.h"

// The question labels' font as the printer gets it: 宋体, 10 points. The paper and its answer key
// are printed in it.
[[nodiscard]] QFont printedPaperFont();
// Registers the installed stand-in for that family (Noto Serif CJK SC on Debian) once at start.
void registerPrintedPaperFont();

// The printed paper: three empty lines, "题目", then an empty line and each question. A reprint
// from the log carries the paper's date line under the heading; 算灵宝's own print has none.
void printPaper(LineDevice& device, const QFont& font, const QStringList& questions,
                const QString& dateLine = {});

// The answer key: three empty lines, "答案", its paper's date line, then for each question an empty
// line and the question followed by its answer ("37＋52＝89"). answers[i] belongs to questions[i];
// an empty one leaves the question as it stands.
void printAnswerKey(LineDevice& device, const QFont& font, const QStringList& questions,
                    const QStringList& answers, const QString& dateLine = {});

// A question with its answer as a key prints it: after the "＝" that closes it ("37＋52＝89",
// "17÷5＝3……2", "（12－5）×3＝21"), or after a gap where the question is whole as shown and its
// answer fills a blank or a ○ ("□＋5＝12　7", "3＋4○8　＜"). An empty answer leaves the question.
[[nodiscard]] QString answeredQuestion(const QString& question, const QString& answer);

// The lines of the paper and of the key alone, inside a job the caller has opened with the font
// set: a stack of papers prints many in one job.
void writePaperLines(LineDevice& device, const QStringList& questions, const QString& dateLine);
void writeAnswerKeyLines(LineDevice& device, const QStringList& questions,
                         const QStringList& answers, const QString& dateLine);
