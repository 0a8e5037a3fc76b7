/*
 * Prints questions as a row-form worksheet, one whole job per call. The sheet and its key share
 * one title and one helper, and differ only in the key flag and the answers passed.
 */
#include "mistake_paper.h"

#include <vector>

#include "printed_paper.h"

namespace {

const QString kTitle = QStringLiteral("错题复习 · %1年%2月%3日");

void printSheets(LineDevice& device, const WorksheetPaper& paper, bool key) {
  device.open();
  // PrinterLineDevice runs this layout from close(), when the printable area in millimetres is
  // known.
  device.drawSheets([paper, key](QSizeF area) {
    return worksheetSheets({paper}, WorksheetForm::kRows, key, area);
  });
  device.close();
}

}  // namespace

QString mistakePaperTitle(QDate day) {
  return kTitle.arg(day.year()).arg(day.month()).arg(day.day());
}

void printMistakePaper(LineDevice& device, const QStringList& questions, QDate day,
                       const QString& child) {
  printSheets(device, {{mistakePaperTitle(day), child, {}}, questions, {}}, false);
}

void printMistakeAnswerKey(LineDevice& device, const QStringList& questions,
                           const QStringList& answers, QDate day, const QString& child) {
  printSheets(device, {{mistakePaperTitle(day), child, {}}, questions, answers}, true);
}
