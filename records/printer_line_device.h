// The default printer (or a PDF file) as a line device: QPainter on a QPrinter, lines at the left
// of the printable area, long lines wrapped, pages broken here.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>

#include "line_device.h"

class QPrinter;

// open() finds the printer and fails early; the lines are kept and drawn in close(), which hands
// the job over. A device dropped before close() therefore prints nothing at all.
class PrinterLineDevice : public LineDevice {
 public:
  static constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";
  static constexpr const char* kPrinterNotValid = "Printer selected is not valid";
  static constexpr const char* kJobFailed = "The print job could not be completed";
  static constexpr const char* kJobName = "算灵宝 试卷";

  PrinterLineDevice();                                 // the system's default printer
  explicit PrinterLineDevice(const QString& pdfFile);  // a PDF file, A4, for checking the layout
  ~PrinterLineDevice() override;

  void setJobName(const QString& name) { jobName_ = name; }  // before open()

  void open() override;
  void setFont(const QFont& font) override;
  void writeLine(const QString& line) override;
  void close() override;

 private:
  QString pdfFile_;
  QString jobName_ = QString::fromUtf8(kJobName);
  std::unique_ptr<QPrinter> printer_;
  QFont font_;
  QStringList lines_;
};
