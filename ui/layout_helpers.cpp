/*
 * Builds labels, group boxes and panels for a fixed layout. Each maker creates the control under
 * the given parent, names it, places it at a pixel rectangle inside that parent and returns it.
 * The parent owns the result, so callers keep plain pointers and delete nothing.
 */
#include "layout_helpers.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& rect, const QString& text,
                  const QFont& font, Look look, Qt::Alignment align) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(rect);
  label->setFont(font);
  label->setAlignment(align);
  // Plain text stops Qt from guessing the format: a text that looks like HTML is shown as written.
  label->setTextFormat(Qt::PlainText);
  // An opaque label paints its container's colour, which it inherits with the palette.
  label->setAutoFillBackground(look == Look::Opaque);
  return label;
}

QGroupBox* makeGroupBox(QWidget* parent, const QString& name, const QRect& rect,
                        const QString& title, const QFont& font, const QColor& colour) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(name);
  box->setGeometry(rect);
  box->setFont(font);
  setTextColour(box, colour);
  return box;
}

QFrame* makePanel(QWidget* parent, const QString& name, const QRect& rect) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setGeometry(rect);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  return panel;
}
