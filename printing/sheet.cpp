/*
 * Draws a sheet given in millimetres with a painter that works in device dots, lines first and
 * texts over them. Positions, boxes and pen widths are scaled by dotsPerMm, while font sizes stay
 * in points.
 */
#include "sheet.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

QString sheetFamily() { return QStringLiteral("Noto Sans CJK SC"); }

void paintSheet(QPainter& painter, const Sheet& sheet, QPointF origin, double dotsPerMm) {
  // At 254 dots per inch dotsPerMm is 10, so a point 15 mm across lands 150 dots right of origin.
  auto toDevice = [&](QPointF mm) { return origin + mm * dotsPerMm; };
  for (const SheetLine& line : sheet.lines) {
    QPen pen(line.color);
    pen.setWidthF(line.widthMm * dotsPerMm);
    // A flat cap ends the line exactly at its end points; Qt's default square cap would lengthen
    // it by half its width at each end.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(QLineF(toDevice(line.mm.p1()), toDevice(line.mm.p2())));
  }
  for (const SheetText& text : sheet.texts) {
    QFont font(sheetFamily());
    font.setPointSizeF(text.points);
    font.setBold(text.bold);
    // Resolved for the device, so points are points on paper.
    const QFont printed(font, painter.device());
    painter.setFont(printed);
    painter.setPen(text.color);
    const QRectF box(toDevice(text.mm.topLeft()), text.mm.size() * dotsPerMm);
    const QString shown =
        text.elide ? QFontMetricsF(printed).elidedText(text.text, Qt::ElideRight, box.width())
                   : text.text;
    painter.drawText(box, static_cast<int>(text.align) | Qt::TextDontClip, shown);
  }
}
