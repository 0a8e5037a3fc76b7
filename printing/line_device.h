// The printer as a line-oriented text device, so the printed lines can be tested.
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

// Paints one page whole: the painter in points (1/72 inch) from the printable area's top left,
// the area's size in points. Fonts by pixel size, which then means points on paper.
using PageDrawing = std::function<void(QPainter& painter, const QRectF& area)>;
#include <stdexcept>

#include "sheet.h"

class LineDevice {
 public:
  virtual ~LineDevice() = default;
  virtual void open() = 0;  // begins the job; throws std::runtime_error when it cannot
  virtual void setFont(const QFont& font) = 0;
  virtual void writeLine(const QString& line) = 0;
  // The next line starts a page of its own (one paper of a stack each); a device without pages
  // goes on as before.
  virtual void newPage() {}
  // A page of its own drawn rather than written (the weekly report), after any lines.
  virtual void drawPage(PageDrawing draw) = 0;
  // Pages drawn with the painter (a worksheet, a 竖式 paper) in place of lines, laid out once the
  // printable area is known. A device of lines alone cannot print them.
  virtual void drawSheets(SheetLayout layout) {
    (void)layout;
    throw std::logic_error("this device prints lines only");
  }
  virtual void close() = 0;  // ends the job
};
