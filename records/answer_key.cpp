/*
 * Writes a paper's questions with their answers to a line device, between one open and one close.
 */
#include "answer_key.h"

namespace {
constexpr const char* kHeading = "答案";
constexpr int kLinesAbove = 3;
}  // namespace

void printAnswerKey(LineDevice& device, const QFont& font, const QStringList& questions,
                    const QStringList& answers) {
  device.open();
  device.setFont(font);
  for (int i = 0; i < kLinesAbove; ++i) device.writeLine(QString());
  device.writeLine(QString::fromUtf8(kHeading));
  for (int i = 0; i < questions.size(); ++i) {
    device.writeLine(QString());
    // value() gives an empty string past the end of a shorter answers list.
    device.writeLine(questions[i] + answers.value(i));
  }
  device.close();
}
