/*
 * Prints a paper's questions line by line through a LineDevice, opened first and closed last, in
 * the font the caller passes.
 */
#include "line_device.h"

namespace {
constexpr const char* kPrintFamily = "宋体";
constexpr int kPrintPoints = 10;  // the question labels' 13 pixels on a 96-dots-per-inch screen
constexpr const char* kHeading = "题目";
constexpr int kLinesAbove = 3;
}  // namespace

QFont printedPaperFont() { return QFont(QString::fromUtf8(kPrintFamily), kPrintPoints); }

void registerPrintedPaperFont() {
  QFont::insertSubstitutions(QString::fromUtf8(kPrintFamily),
                             {QStringLiteral("Noto Serif CJK SC")});
}

void printPaper(LineDevice& device, const QFont& font, const QStringList& questions) {
  device.open();
  device.setFont(font);
  for (int i = 0; i < kLinesAbove; ++i) device.writeLine(QString());
  device.writeLine(QString::fromUtf8(kHeading));
  // The blank line comes before each question, so two questions make eight lines: three blank, the
  // heading, then blank and question twice.
  for (const QString& question : questions) {
    device.writeLine(QString());
    device.writeLine(question);
  }
  device.close();
}
