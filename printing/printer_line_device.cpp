#include "printer_line_device.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <algorithm>
#include <stdexcept>

namespace {

// The printer's own least margins where it needs more than ours, ours everywhere else: the
// first line no longer starts where the paper is gripped.
void keepMargins(QPrinter& printer) {
  QPageLayout layout = printer.pageLayout();
  layout.setUnits(QPageLayout::Millimeter);
  const QMarginsF least = layout.minimumMargins();
  const double m = PrinterLineDevice::kLeastMarginMm;
  const QMarginsF margins(std::max(m, least.left()), std::max(m, least.top()),
                          std::max(m, least.right()), std::max(m, least.bottom()));
  if (!printer.setPageMargins(margins, QPageLayout::Millimeter))
    throw std::runtime_error(PrinterLineDevice::kPrinterNotValid);
}

}  // namespace

PrinterLineDevice::PrinterLineDevice() = default;

PrinterLineDevice::PrinterLineDevice(std::unique_ptr<QPrinter> chosen)
    : chosen_(std::move(chosen)) {}

PrinterLineDevice::PrinterLineDevice(const QString& pdfFile, QPageSize::PageSizeId size)
    : pdfFile_(pdfFile), pdfSize_(size) {}

PrinterLineDevice::~PrinterLineDevice() = default;

void PrinterLineDevice::open() {
  lines_.clear();
  pageStarts_.clear();
  drawings_.clear();
  sheets_ = nullptr;
  if (chosen_) {
    printer_ = std::move(chosen_);
  } else if (pdfFile_.isEmpty()) {
    // Asked on every open, so a printer chosen after a failure is found when the user retries.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) throw std::runtime_error(kNoDefaultPrinter);
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  } else {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(pdfFile_);
    printer_->setPageSize(QPageSize(pdfSize_));
  }
  if (!printer_->isValid()) {
    printer_.reset();
    throw std::runtime_error(kPrinterNotValid);
  }
  printer_->setDocName(jobName_);
  keepMargins(*printer_);
  font_ = QFont();
}

void PrinterLineDevice::setFont(const QFont& font) {
  if (!printer_) throw std::logic_error("printer not open");
  font_ = font;
}

void PrinterLineDevice::writeLine(const QString& line) {
  if (!printer_) throw std::logic_error("printer not open");
  lines_ << line;
}

void PrinterLineDevice::newPage() {
  if (!printer_) throw std::logic_error("printer not open");
  if (pageStarts_.isEmpty() || pageStarts_.last() != lines_.size()) pageStarts_ << lines_.size();
}

void PrinterLineDevice::drawPage(PageDrawing draw) {
  if (!printer_) throw std::logic_error("printer not open");
  drawings_ << std::move(draw);
}

void PrinterLineDevice::drawSheets(SheetLayout layout) {
  if (!printer_) throw std::logic_error("printer not open");
  sheets_ = std::move(layout);
}

void PrinterLineDevice::close() {
  if (!printer_) throw std::logic_error("printer not open");
  if (sheets_) {
    closeWithSheets();
    return;
  }
  const std::unique_ptr<QPrinter> printer = std::move(printer_);
  const QStringList lines = std::move(lines_);
  lines_.clear();
  const QList<qsizetype> pageStarts = std::move(pageStarts_);
  pageStarts_.clear();
  const QList<PageDrawing> drawings = std::move(drawings_);
  drawings_.clear();

  QPainter painter;
  if (!painter.begin(printer.get())) throw std::runtime_error(kPrinterNotValid);
  // Resolved for the printer, so the point size means points on paper, not on the screen.
  const QFont font(font_, printer.get());
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
  const qreal step = QFontMetricsF(font, printer.get()).lineSpacing();
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

  // A print system that makes no copies of its own (a PDF file) gets each copy drawn here,
  // from a page of its own.
  const int copies = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());

  qreal y = 0;  // top of the next line, from the top of the printable area
  bool pageBreakPending = false;
  bool inked = false;  // something is on the paper already: a drawing turns the page first
  for (int copy = 0; copy < copies; ++copy) {
    if (copy > 0) {
      y = 0;
      pageBreakPending = true;
    }
    qsizetype nextStart = 0;  // index into pageStarts
    for (qsizetype n = 0; n < lines.size(); ++n) {
      const QString& line = lines[n];
      if (nextStart < pageStarts.size() && pageStarts[nextStart] == n) {
        ++nextStart;
        if (y > 0) {
          y = 0;
          pageBreakPending = true;
        }
      }
      QTextLayout layout(line, font, printer.get());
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
        if (y > 0 && y + step > page.height()) {
          y = 0;
          pageBreakPending = true;
        }
        if (!line.isEmpty()) {
          // The page is only turned for ink, so blank lines at the end leave no blank page.
          if (pageBreakPending && !printer->newPage()) {
            painter.end();
            throw std::runtime_error(kJobFailed);
          }
          pageBreakPending = false;
          inked = true;
          layout.lineAt(i).draw(&painter, QPointF(0, y));
        }
        y += step;
      }
    }
    const qreal pointsPerPixel = 72.0 / printer->resolution();
    const QRectF area(0, 0, page.width() * pointsPerPixel, page.height() * pointsPerPixel);
    for (const PageDrawing& draw : drawings) {
      if ((inked || pageBreakPending) && !printer->newPage()) {
        painter.end();
        throw std::runtime_error(kJobFailed);
      }
      painter.save();
      painter.scale(1 / pointsPerPixel, 1 / pointsPerPixel);
      draw(painter, area);
      painter.restore();
      inked = true;
      pageBreakPending = false;
      y = 0;
    }
  }
  if (!painter.end() || printer->printerState() == QPrinter::Error)
    throw std::runtime_error(kJobFailed);
}

void PrinterLineDevice::closeWithSheets() {
  const std::unique_ptr<QPrinter> printer = std::move(printer_);
  const SheetLayout layout = std::move(sheets_);
  sheets_ = nullptr;
  const double dotsPerMm = printer->resolution() / 25.4;
  const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
  const std::vector<Sheet> sheets = layout(page.size() / dotsPerMm);
  QPainter painter;
  if (!painter.begin(printer.get())) throw std::runtime_error(kPrinterNotValid);
  painter.setRenderHint(QPainter::Antialiasing);
  // As with lines: a PDF file gets each copy drawn here.
  const int copies = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());
  bool first = true;
  for (int copy = 0; copy < copies; ++copy) {
    for (const Sheet& sheet : sheets) {
      if (!first && !printer->newPage()) {
        painter.end();
        throw std::runtime_error(kJobFailed);
      }
      first = false;
      // The painter's origin is the printable area's top left.
      paintSheet(painter, sheet, QPointF(0, 0), dotsPerMm);
    }
  }
  if (!painter.end() || printer->printerState() == QPrinter::Error)
    throw std::runtime_error(kJobFailed);
}
