// The default printer (or a PDF file) as a line device: QPainter on a QPrinter, lines at the left
// of the printable area, long lines wrapped, pages broken here.
#pragma once

#include <QFont>
#include <QString>
#include <memory>

#include "line_device.h"

class QPainter;
class QPrinter;

class PrinterLineDevice : public LineDevice {
 public:
  static constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";
  static constexpr const char* kPrinterNotValid = "Printer selected is not valid";
  static constexpr const char* kJobFailed = "The print job could not be completed";
  static constexpr const char* kJobName = "算灵宝 试卷";

  PrinterLineDevice();                                 // the system's default printer
  explicit PrinterLineDevice(const QString& pdfFile);  // a PDF file, A4, for checking the layout
  ~PrinterLineDevice() override;

  void open() override;
  void setFont(const QFont& font) override;
  void writeLine(const QString& line) override;
  void close() override;  // ends the job; an unclosed job is abandoned by the destructor

 private:
  QString pdfFile_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  qreal y_ = 0;  // top of the next line, in device pixels from the top of the printable area
  bool pageBreakPending_ = false;
};
