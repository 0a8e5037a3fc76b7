// Small makers for the layout's controls: each control gets its layout name, its place and its
// looks in one call, so the window and the settings group read like the layout tables.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>

#include "layout_texts.h"

class QFrame;
class QGroupBox;
class QLabel;
class QWidget;

inline constexpr int kWindowPixels = 11;

inline const QColor kRed(255, 0, 0);
inline const QColor kPurple(128, 0, 128);
inline const QColor kGreen(0, 128, 0);
inline const QColor kTeal(0, 128, 128);
inline const QColor kNavy(0, 0, 128);
inline const QColor kBlack(0, 0, 0);
inline const QColor kWhite(255, 255, 255);
inline const QColor kGrey(128, 128, 128);
inline const QColor kMoneyGreen(192, 220, 192);

[[nodiscard]] QFont pixelFont(int pixels, const QString& family = kWindowFamily, bool bold = false,
                              bool italic = false);

// Text colour for the enabled states only, so that a disabled control greys out as usual.
void setTextColour(QWidget* w, const QColor& colour);
// A Window background is painted by the widget itself.
void setBackground(QWidget* w, QPalette::ColorRole role, const QColor& colour);

// An opaque label paints its container's colour; a transparent one lets the picture show.
enum class Look { Opaque, Transparent };

QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& rect, const QString& text,
                  const QFont& font, Look look, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
QGroupBox* makeGroupBox(QWidget* parent, const QString& name, const QRect& rect,
                        const QString& title, const QFont& font, const QColor& colour);
// A flat panel with a lowered inner bevel.
QFrame* makePanel(QWidget* parent, const QString& name, const QRect& rect);
