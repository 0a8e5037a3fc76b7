#include "paper_stack.h"

#include "printed_paper.h"

namespace {
// %1: the paper's number; %2: the day it is printed.
const QString kHeading = QStringLiteral("第%1张 · %2");
const QString kCode = QStringLiteral(" · %1");
}  // namespace

QString stackHeading(int number, const QDate& date, const QString& code) {
  const QString heading = kHeading.arg(number).arg(date.toString(Qt::ISODate));
  return code.isEmpty() ? heading : heading + kCode.arg(code);
}

void printPaperStack(LineDevice& device, const QFont& font, const std::vector<StackedPaper>& papers,
                     const QDate& date) {
  device.open();
  device.setFont(font);
  int number = 0;
  for (const StackedPaper& paper : papers) {
    if (number > 0) device.newPage();
    writePaperLines(device, paper.questions, stackHeading(++number, date, paper.code));
  }
  number = 0;
  for (const StackedPaper& paper : papers) {
    device.newPage();
    writeAnswerKeyLines(device, paper.questions, paper.answers,
                        stackHeading(++number, date, paper.code));
  }
  device.close();
}
