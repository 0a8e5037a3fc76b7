/*
 * Prints several papers and their keys as one job. Numbered headings are made first, and the
 * layout handed to the device then builds all question pages followed by all key pages.
 */
#include "paper_stack.h"

namespace {
// %1: the paper's number; %2: the day it is printed.
const QString kHeading = QStringLiteral("第%1张 · %2");
}  // namespace

QString stackHeading(int number, const QDate& date) {
  return kHeading.arg(number).arg(date.toString(Qt::ISODate));
}

void printPaperStack(LineDevice& device, const std::vector<StackedPaper>& papers,
                     const StackPrint& how) {
  std::vector<WorksheetPaper> sheets;
  int number = 0;
  // The number rises before use, so the first paper is 1.
  for (const StackedPaper& paper : papers)
    sheets.push_back(
        {{stackHeading(++number, how.date), how.child, {}}, paper.questions, paper.answers});
  device.open();
  device.drawSheets([sheets, form = how.form](QSizeF area) {
    // Both passes take the same sheets in the same order, so each key repeats its paper's heading.
    std::vector<Sheet> pages = worksheetSheets(sheets, form, false, area);
    std::vector<Sheet> keys = worksheetSheets(sheets, form, true, area);
    pages.insert(pages.end(), std::make_move_iterator(keys.begin()),
                 std::make_move_iterator(keys.end()));
    return pages;
  });
  device.close();
}
