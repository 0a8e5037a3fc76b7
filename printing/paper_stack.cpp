/*
 * Goes over the papers twice in one job, sheets first and keys after, numbering from 1 each time
 * so both headings agree.
 */
#include "paper_stack.h"

#include "printed_paper.h"

namespace {
// %1: the paper's number; %2: the day it is printed.
const QString kHeading = QStringLiteral("第%1张 · %2");
}  // namespace

QString stackHeading(int number, const QDate& date) {
  return kHeading.arg(number).arg(date.toString(Qt::ISODate));
}

void printPaperStack(LineDevice& device, const QFont& font, const std::vector<StackedPaper>& papers,
                     const QDate& date) {
  device.open();
  device.setFont(font);
  int number = 0;
  for (const StackedPaper& paper : papers) {
    // The first sheet uses the page the job opens on; every key asks for a new one, which parts
    // the first from the last sheet.
    if (number > 0) device.newPage();
    writePaperLines(device, paper.questions, stackHeading(++number, date));
  }
  number = 0;
  for (const StackedPaper& paper : papers) {
    device.newPage();
    writeAnswerKeyLines(device, paper.questions, paper.answers, stackHeading(++number, date));
  }
  device.close();
}
