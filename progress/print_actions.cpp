/*
 * Carries out the print commands by fetching a device from printer(), then handing it the
 * questions, answers and heading of one paper or of the mistake book. A null device means that the
 * user cancelled, and the command ends there with nothing printed. Questions and answers travel as
 * two lists matched by position, so both must keep the same length and order. paperStackPdf goes
 * round the dialog: it prints into a temporary PDF file and returns its bytes.
 */
#include "print_actions.h"

#include <QDate>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "log_format.h"
#include "mistake_paper.h"
#include "mistake_tab.h"
#include "named_button.h"
#include "paper_texts.h"
#include "printed_paper.h"
#include "printer_line_device.h"

namespace {

const QString kReprint = QStringLiteral("重印试卷");
const QString kAnswerKey = QStringLiteral("打印答案");
const QString kAnswerJob = QStringLiteral("算灵宝 答案");
const QString kMistakesJob = QStringLiteral("算灵宝 错题卷");
const QString kMistakeAnswersJob = QStringLiteral("算灵宝 错题答案");
const QString kVertical = QStringLiteral("打印竖式");
const QString kVerticalJob = QStringLiteral("算灵宝 竖式");
const QString kStackPdfTitle = QStringLiteral("算灵宝 一叠试卷");
const QString kNoTempFile = QStringLiteral("临时文件夹里写不了文件，PDF 没有做成。");

QStringList toQStrings(const std::vector<std::string>& texts) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& t : texts) list << QString::fromStdString(t);
  return list;
}

}  // namespace

PrintActions::PrintActions(QWidget* parent, std::function<std::unique_ptr<LineDevice>()> printers)
    : parent_(parent),
      printers_(std::move(printers)),
      reprintButton_(makeButton(parent, QStringLiteral("reprintButton"), kReprint)),
      answerKeyButton_(makeButton(parent, QStringLiteral("answerKeyButton"), kAnswerKey)),
      verticalButton_(makeButton(parent, QStringLiteral("verticalButton"), kVertical)) {}

std::unique_ptr<LineDevice> PrintActions::printer(const QString& jobName) {
  // A given printers_ replaces the dialog altogether, and the job name is then not used.
  if (printers_) return printers_();
  // Qt's print dialog: the printer, the copies, or a PDF file. No printer at all still leaves
  // the PDF file.
  auto chosen = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // The dialog writes the user's choices into the QPrinter it points to, so chosen is moved into
  // the device only after exec() has returned.
  QPrintDialog dialog(chosen.get(), parent_);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  auto device = std::make_unique<PrinterLineDevice>(std::move(chosen));
  device->setJobName(jobName);
  return device;
}

void PrintActions::reprintPaper(std::shared_ptr<const LogContents> log, int paper) {
  // A negative number means that no paper is selected. Any other must be an index into the papers
  // of this same log.
  if (paper < 0) return;
  // p refers into the log, which stays alive because the shared_ptr was passed by value, even if
  // the window drops its own copy while the dialog is open.
  const LogPaper& p = log->papers[static_cast<std::size_t>(paper)];
  const std::unique_ptr<LineDevice> device =
      printer(QString::fromUtf8(PrinterLineDevice::kJobName));
  if (!device) return;  // the dialog was cancelled
  printPaper(*device, printedPaperFont(), toQStrings(log->questionsOf(p)), dateText(p));
}

void PrintActions::printAnswers(std::shared_ptr<const LogContents> log, int paper) {
  if (paper < 0) return;
  const LogPaper& p = log->papers[static_cast<std::size_t>(paper)];
  const std::vector<std::string> questions = log->questionsOf(p);
  QStringList answers;
  for (const std::string& q : questions)
    answers << QString::fromStdString(answerOfLogQuestion(q).value_or(std::string()));
  const std::unique_ptr<LineDevice> device = printer(kAnswerJob);
  if (!device) return;  // the dialog was cancelled
  printAnswerKey(*device, printedPaperFont(), toQStrings(questions), answers, dateText(p));
}

void PrintActions::printVertical(std::shared_ptr<const LogContents> log, int paper,
                                 const QString& child) {
  if (paper < 0) return;
  const LogPaper& p = log->papers[static_cast<std::size_t>(paper)];
  StackedPaper stacked;
  for (const std::string& q : log->questionsOf(p)) {
    stacked.questions << QString::fromStdString(q);
    stacked.answers << QString::fromStdString(answerOfLogQuestion(q).value_or(std::string()));
  }
  const std::unique_ptr<LineDevice> device = printer(kVerticalJob);
  if (!device) return;  // the dialog was cancelled
  // The paper's own date line is its heading, as the reprint's.
  const WorksheetPaper sheet{{dateText(p), child, {}}, stacked.questions, stacked.answers};
  device->open();
  // The pages are laid out inside the callback because the drawing area is known only from the
  // device. The call with false makes the question pages, the one with true the key pages, and the
  // key is appended so that it prints last.
  device->drawSheets([sheet](QSizeF area) {
    std::vector<Sheet> pages = worksheetSheets({sheet}, WorksheetForm::kVertical, false, area);
    for (Sheet& key : worksheetSheets({sheet}, WorksheetForm::kVertical, true, area))
      pages.push_back(std::move(key));
    return pages;
  });
  device->close();
}

void PrintActions::printMistakes(const MistakeBookTab& book, const QString& child) {
  const std::unique_ptr<LineDevice> device = printer(kMistakesJob);
  if (!device) return;  // the dialog was cancelled
  printMistakePaper(*device, book.dueQuestions(), QDate::currentDate(), child);
}

void PrintActions::printMistakeAnswers(const MistakeBookTab& book, const QString& child) {
  const std::unique_ptr<LineDevice> device = printer(kMistakeAnswersJob);
  if (!device) return;  // the dialog was cancelled
  // Questions and answers are both fetched after the dialog has closed, so they describe the same
  // state of the book and match by position.
  printMistakeAnswerKey(*device, book.dueQuestions(), book.dueAnswers(), QDate::currentDate(),
                        child);
}

QByteArray paperStackPdf(const std::vector<StackedPaper>& papers, const StackPrint& how) {
  // The folder and the file in it are deleted when this goes out of scope, so the bytes must be
  // read before the function returns.
  const QTemporaryDir folder;
  if (!folder.isValid()) throw std::runtime_error(kNoTempFile.toStdString());
  const QString pdf = folder.filePath(QStringLiteral("stack.pdf"));
  PrinterLineDevice device(pdf);
  device.setJobName(kStackPdfTitle);
  printPaperStack(device, papers, how);
  QFile file(pdf);
  // The same message as for a folder that could not be made: for the caller both mean that there
  // is no PDF.
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(kNoTempFile.toStdString());
  return file.readAll();
}
