// A LineDevice that keeps what it was told, for checking the printed lines without a printer.
// It refuses a line outside a job or before the job's font, so with events {open, font, close}
// the lines came between the font and the close. Sheets it paints with the program's own painter
// on an A4 page of its own whose paint engine keeps every text and line drawn, where it fell.
#pragma once

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <utility>

#include "line_device.h"
#include "printer_line_device.h"

// What the painter drew, in millimetres from the top left of the printable area.
struct DrawnText {
  QString text;
  QRectF mm;  // the text's ink box as the font measures it: advance wide, ascent to descent
  QColor color;
};
struct DrawnLine {
  QLineF mm;
  QColor color;
};
struct DrawnPage {
  QList<DrawnText> texts;
  QList<DrawnLine> lines;
};

// The texts of a page in the order they were drawn.
inline QStringList textsOf(const DrawnPage& page) {
  QStringList texts;
  for (const DrawnText& t : page.texts) texts << t.text;
  return texts;
}
// The first text drawn exactly so, or null.
inline const DrawnText* findText(const DrawnPage& page, const QString& text) {
  for (const DrawnText& t : page.texts)
    if (t.text == text) return &t;
  return nullptr;
}

struct Printout {
  QStringList events;  // "open", "font", "page", "close", "sheets" in the order they came
  QStringList lines;
  QList<qsizetype> pageStarts;  // at each "page", how many lines had come before it
  QFont font;                   // the last one set
  QList<QByteArray> pdfs;       // each page drawn whole, as a PDF of one A4 page
  QList<DrawnPage> pages;       // what the sheets drew, a page each
};

// An A4 page at 600 dots per inch within 15 mm margins, as PrinterLineDevice leaves them.
class RecordingPage : public QPaintDevice {
 public:
  static constexpr double kMarginMm = PrinterLineDevice::kLeastMarginMm;
  static constexpr int kDpi = 600;
  static constexpr double dotsPerMm() { return kDpi / 25.4; }
  static QSizeF areaMm() { return {210 - 2 * kMarginMm, 297 - 2 * kMarginMm}; }

  RecordingPage() : engine_(this) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  [[nodiscard]] const DrawnPage& drawn() const { return drawn_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return static_cast<int>(210 * dotsPerMm());
      case PdmHeight:
        return static_cast<int>(297 * dotsPerMm());
      case PdmWidthMM:
        return 210;
      case PdmHeightMM:
        return 297;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return kDpi;
      case PdmNumColors:
        return 0x7fffffff;
      case PdmDepth:
        return 32;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(RecordingPage* page) : QPaintEngine(AllFeatures), page_(page) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& state) override {
      if (state.state() & DirtyPen) pen_ = state.pen();
      if (state.state() & DirtyTransform) transform_ = state.transform();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
      const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
      page_->drawn_.texts << DrawnText{item.text(), toMm(transform_.mapRect(box)), pen_.color()};
    }
    void drawLines(const QLineF* lines, int count) override {
      for (int i = 0; i < count; ++i) {
        const QLineF l = transform_.map(lines[i]);
        page_->drawn_.lines << DrawnLine{QLineF(toMm(l.p1()), toMm(l.p2())), pen_.color()};
      }
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

   private:
    static QPointF toMm(QPointF px) { return px / dotsPerMm() - QPointF(kMarginMm, kMarginMm); }
    static QRectF toMm(QRectF px) { return {toMm(px.topLeft()), toMm(px.bottomRight())}; }
    RecordingPage* page_;
    QPen pen_;
    QTransform transform_;
  };
  mutable Engine engine_;
  DrawnPage drawn_;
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
  // Laid out for A4 and drawn at once, each sheet on a recording page of its own.
  void drawSheets(SheetLayout layout) override {
    if (!inJob_) throw std::logic_error("sheets drawn outside a job");
    printout_->events << QStringLiteral("sheets");
    for (const Sheet& sheet : layout(RecordingPage::areaMm())) {
      RecordingPage page;
      QPainter painter(&page);
      const double margin = RecordingPage::kMarginMm * RecordingPage::dotsPerMm();
      paintSheet(painter, sheet, QPointF(margin, margin), RecordingPage::dotsPerMm());
      painter.end();
      printout_->pages << page.drawn();
    }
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
