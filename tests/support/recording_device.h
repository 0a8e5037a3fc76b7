// A LineDevice that keeps what it was told, for checking the printed lines without a printer.
// It refuses a line outside a job or before the job's font, so with events {open, font, close}
// the lines came between the font and the close.
#pragma once

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <utility>

#include "line_device.h"
#include "printer_line_device.h"

struct Printout {
  QStringList events;  // "open", "font", "page", "close" in the order they came
  QStringList lines;
  QList<qsizetype> pageStarts;  // at each "page", how many lines had come before it
  QFont font;                   // the last one set
  QList<QByteArray> pdfs;       // each page drawn whole, as a PDF of one A4 page
};

class RecordingDevice : public LineDevice {
 public:
  // The record may be shared, so a test still reads it once the program has dropped the device.
  explicit RecordingDevice(std::shared_ptr<Printout> into = std::make_shared<Printout>())
      : printout_(std::move(into)) {}

  [[nodiscard]] const Printout& printed() const { return *printout_; }

  bool failOpen = false;  // open() fails as it does without a default printer

  void open() override {
    if (failOpen) throw std::runtime_error(PrinterLineDevice::kNoDefaultPrinter);
    printout_->events << QStringLiteral("open");
    inJob_ = true;
    fontInJob_ = false;
  }
  void setFont(const QFont& f) override {
    printout_->font = f;
    printout_->events << QStringLiteral("font");
    fontInJob_ = true;
  }
  void writeLine(const QString& line) override {
    if (!inJob_) throw std::logic_error("line written outside a job");
    if (!fontInJob_) throw std::logic_error("line written before the job's font");
    printout_->lines << line;
  }
  void newPage() override {
    if (!inJob_) throw std::logic_error("page turned outside a job");
    printout_->events << QStringLiteral("page");
    printout_->pageStarts << printout_->lines.size();
  }
  // The page is drawn as the printer would draw it, on A4 within the printer's margins, into a
  // PDF the test can read.
  void drawPage(PageDrawing draw) override {
    if (!inJob_) throw std::logic_error("page drawn outside a job");
    printout_->events << QStringLiteral("drawing");
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter writer(&buffer);
      writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
      QPainter painter(&writer);
      const qreal pointsPerPixel = 72.0 / writer.resolution();
      const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
      painter.scale(1 / pointsPerPixel, 1 / pointsPerPixel);
      draw(painter, QRectF(0, 0, page.width() * pointsPerPixel, page.height() * pointsPerPixel));
    }
    printout_->pdfs << pdf;
  }
  void close() override {
    printout_->events << QStringLiteral("close");
    inJob_ = false;
  }

 private:
  std::shared_ptr<Printout> printout_;
  bool inJob_ = false;
  bool fontInJob_ = false;
};
