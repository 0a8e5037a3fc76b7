/*
 * Builds fonts sized in pixels and recolours widgets by changing a copy of the palette and setting
 * it back.
 */
#include "looks.h"

#include <QWidget>

QFont pixelFont(int pixels, const QString& family, bool bold, bool italic) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

void setTextColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::WindowText, colour);
    p.setColor(group, QPalette::ButtonText, colour);
    p.setColor(group, QPalette::Text, colour);
  }
  w->setPalette(p);
}

void paint(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(role, colour);
  w->setPalette(p);
  // A plain child widget otherwise lets its parent's background show through, and the new colour
  // would not be seen.
  if (role == QPalette::Window) w->setAutoFillBackground(true);
}
