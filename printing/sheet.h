// A printed page as what is drawn on it, in millimetres from the top left of the printable area:
// texts in their boxes and straight lines. The layouts make sheets; one painter draws them on
// whatever device prints (the printer, a PDF file, the tests' recorder).
#pragma once

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

class QPainter;

struct SheetText {
  QString text;
  QRectF mm;  // the box the text is set in
  double points = 12;
  QColor color = Qt::black;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  bool bold = false;
  bool elide = false;  // cut with "…" to the box's width (a long name on its line)
};

struct SheetLine {
  QLineF mm;
  double widthMm = 0.3;
  QColor color = Qt::black;
};

struct Sheet {
  std::vector<SheetText> texts;
  std::vector<SheetLine> lines;
};

// The sheets of a job, laid out for a printable area of that many millimetres.
using SheetLayout = std::function<std::vector<Sheet>(QSizeF areaMm)>;

// The family every sheet is printed in (the installed Noto Sans CJK SC).
[[nodiscard]] QString sheetFamily();

// Draws sheet with the painter, the printable area's top left at origin (device pixels).
void paintSheet(QPainter& painter, const Sheet& sheet, QPointF origin, double dotsPerMm);
