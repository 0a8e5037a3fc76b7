// The default printer (or a PDF file) as a line device: QPainter on a QPrinter, lines at the left
// of the printable area, long lines wrapped, pages broken here.
#pragma once

#include <QFont>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <memory>

#include "line_device.h"

class QPrinter;

// open() finds the printer and fails early; the lines are kept and drawn in close(), which hands
// the job over. A device dropped before close() therefore prints nothing at all.
class PrinterLineDevice : public LineDevice {
 public:
  static constexpr const char* kNoDefaultPrinter =
      "没有默认打印机，试卷没有打印。请在系统设置的“打印机”里添加一台打印机并设为默认"
      "（也可以在浏览器里打开 http://localhost:631 添加），然后再按一次。";
  static constexpr const char* kPrinterNotValid = "选中的打印机用不了，试卷没有打印。";
  static constexpr const char* kJobFailed = "打印没能完成。";
  static constexpr const char* kJobName = "算灵宝 试卷";
  // Every side keeps at least this much paper free: more than any home printer needs.
  static constexpr double kLeastMarginMm = 15;

  PrinterLineDevice();  // the system's default printer
  // A printer the user chose (Qt's print dialog), with its copies; or a PDF file for checking
  // the layout, on A4 unless another size is given.
  explicit PrinterLineDevice(std::unique_ptr<QPrinter> chosen);
  explicit PrinterLineDevice(const QString& pdfFile, QPageSize::PageSizeId size = QPageSize::A4);
  ~PrinterLineDevice() override;

  void setJobName(const QString& name) { jobName_ = name; }  // before open()

  void open() override;
  void setFont(const QFont& font) override;
  void writeLine(const QString& line) override;
  void newPage() override;
  void drawPage(PageDrawing draw) override;
  void drawSheets(SheetLayout layout) override;
  void close() override;

 private:
  void closeWithSheets();

  QString pdfFile_;
  QPageSize::PageSizeId pdfSize_ = QPageSize::A4;
  std::unique_ptr<QPrinter> chosen_;
  QString jobName_ = QString::fromUtf8(kJobName);
  std::unique_ptr<QPrinter> printer_;
  QFont font_;
  QStringList lines_;
  QList<qsizetype> pageStarts_;  // lines that begin a page, in order
  QList<PageDrawing> drawings_;
  SheetLayout sheets_;  // set: the job is these sheets, not the lines
};
