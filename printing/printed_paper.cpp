/*
 * Writes a paper or its answer key as plain text lines. Both go through one sheet writer and
 * differ in the heading and in whether answers are joined to the questions first. The print
 * functions wrap those lines in a job of their own, while the line functions leave opening, font
 * and closing to the caller.
 */
#include "printed_paper.h"

namespace {
constexpr const char* kPrintFamily = "宋体";
// 13 × 72 / 96 = 9.75, rounded up to 10.
constexpr int kPrintPoints = 10;  // the question labels' 13 pixels on a 96-dots-per-inch screen
constexpr const char* kPaperHeading = "题目";
constexpr const char* kAnswerHeading = "答案";
constexpr int kLinesAbove = 3;
constexpr char16_t kQuestionEnd = u'＝';
constexpr char16_t kAnswerGap = u'\u3000';  // an ideographic space, the width of one character

// One sheet: the empty lines above, the heading (with the paper's date line under it when there
// is one), then an empty line before each question.
void writeSheet(LineDevice& device, const char* heading, const QStringList& questions,
                const QString& dateLine) {
  for (int i = 0; i < kLinesAbove; ++i) device.writeLine(QString());
  device.writeLine(QString::fromUtf8(heading));
  if (!dateLine.isEmpty()) device.writeLine(dateLine);
  for (const QString& question : questions) {
    device.writeLine(QString());
    device.writeLine(question);
  }
}

QStringList withAnswers(const QStringList& questions, const QStringList& answers) {
  QStringList answered;
  answered.reserve(questions.size());
  // value(i) gives an empty string past the end of the list, so a question without an answer is
  // printed unchanged.
  for (int i = 0; i < questions.size(); ++i)
    answered << answeredQuestion(questions[i], answers.value(i));
  return answered;
}
}  // namespace

QString answeredQuestion(const QString& question, const QString& answer) {
  // Only the last character counts: "□＋5＝12" contains the sign but does not end with it, so its
  // answer goes after the gap.
  if (answer.isEmpty() || question.endsWith(kQuestionEnd)) return question + answer;
  return question + kAnswerGap + answer;
}

QFont printedPaperFont() { return QFont(QString::fromUtf8(kPrintFamily), kPrintPoints); }

void registerPrintedPaperFont() {
  // Qt turns to the substitute only where the named family is not installed.
  QFont::insertSubstitutions(QString::fromUtf8(kPrintFamily),
                             {QStringLiteral("Noto Serif CJK SC")});
}

void writePaperLines(LineDevice& device, const QStringList& questions, const QString& dateLine) {
  writeSheet(device, kPaperHeading, questions, dateLine);
}

void writeAnswerKeyLines(LineDevice& device, const QStringList& questions,
                         const QStringList& answers, const QString& dateLine) {
  writeSheet(device, kAnswerHeading, withAnswers(questions, answers), dateLine);
}

void printPaper(LineDevice& device, const QFont& font, const QStringList& questions,
                const QString& dateLine) {
  device.open();
  // The font must follow open(): PrinterLineDevice throws without an open printer, and its open()
  // resets the font.
  device.setFont(font);
  writePaperLines(device, questions, dateLine);
  device.close();
}

void printAnswerKey(LineDevice& device, const QFont& font, const QStringList& questions,
                    const QStringList& answers, const QString& dateLine) {
  device.open();
  device.setFont(font);
  writeAnswerKeyLines(device, questions, answers, dateLine);
  device.close();
}
