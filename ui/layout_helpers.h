// Small makers for the layout's controls: each control gets its layout name, its place and its
// looks in one call, so the window and the settings group read like the layout tables.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "layout_texts.h"
#include "looks.h"

class QFrame;
class QGroupBox;
class QLabel;
class QWidget;

inline constexpr int kWindowPixels = 11;

// An opaque label paints its container's colour; a transparent one lets the picture show.
enum class Look { Opaque, Transparent };

QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& rect, const QString& text,
                  const QFont& font, Look look, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
QGroupBox* makeGroupBox(QWidget* parent, const QString& name, const QRect& rect,
                        const QString& title, const QFont& font, const QColor& colour);
// A flat panel with a lowered inner bevel.
QFrame* makePanel(QWidget* parent, const QString& name, const QRect& rect);
