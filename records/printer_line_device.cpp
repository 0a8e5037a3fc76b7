#include "printer_line_device.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <stdexcept>

PrinterLineDevice::PrinterLineDevice() = default;

PrinterLineDevice::PrinterLineDevice(const QString& pdfFile) : pdfFile_(pdfFile) {}

PrinterLineDevice::~PrinterLineDevice() {
  if (painter_ && painter_->isActive()) {
    printer_->abort();
    painter_->end();
  }
}

void PrinterLineDevice::open() {
  if (pdfFile_.isEmpty()) {
    // Asked on every open, so a printer chosen after a failure is found when the user retries.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) throw std::runtime_error(kNoDefaultPrinter);
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  } else {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(pdfFile_);
    printer_->setPageSize(QPageSize(QPageSize::A4));
  }
  printer_->setDocName(QString::fromUtf8(kJobName));
  painter_ = std::make_unique<QPainter>();
  if (!printer_->isValid() || !painter_->begin(printer_.get())) {
    painter_.reset();
    printer_.reset();
    throw std::runtime_error(kPrinterNotValid);
  }
  painter_->setPen(Qt::black);
  y_ = 0;
  pageBreakPending_ = false;
}

void PrinterLineDevice::setFont(const QFont& font) {
  if (!painter_) throw std::logic_error("printer not open");
  // Resolved for the printer, so the point size means points on paper, not on the screen.
  painter_->setFont(QFont(font, printer_.get()));
}

void PrinterLineDevice::writeLine(const QString& line) {
  if (!painter_) throw std::logic_error("printer not open");
  const QRectF page = printer_->pageLayout().paintRectPixels(printer_->resolution());
  const qreal step = QFontMetricsF(painter_->font(), printer_.get()).lineSpacing();

  QTextLayout layout(line, painter_->font(), printer_.get());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
    l.setLineWidth(page.width());
    l.setPosition(QPointF(0, 0));
  }
  layout.endLayout();

  // An empty line still takes its height; a wrapped line takes one height per piece.
  const int pieces = line.isEmpty() ? 1 : layout.lineCount();
  for (int i = 0; i < pieces; ++i) {
    if (y_ > 0 && y_ + step > page.height()) {
      y_ = 0;
      pageBreakPending_ = true;
    }
    if (!line.isEmpty()) {
      // The page is only turned for ink, so blank lines at the end leave no blank page.
      if (pageBreakPending_) {
        if (!printer_->newPage()) throw std::runtime_error(kJobFailed);
        pageBreakPending_ = false;
      }
      layout.lineAt(i).draw(painter_.get(), QPointF(0, y_));
    }
    y_ += step;
  }
}

void PrinterLineDevice::close() {
  if (!painter_) throw std::logic_error("printer not open");
  const bool ended = painter_->end();
  const bool failed = !ended || printer_->printerState() == QPrinter::Error;
  painter_.reset();
  printer_.reset();
  if (failed) throw std::runtime_error(kJobFailed);
}
