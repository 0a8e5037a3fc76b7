// The looks that the windows' controls share: the layout's colours, fonts in pixels and palette
// colours set one role at a time.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QWidget;

inline const QColor kRed(255, 0, 0);
inline const QColor kPurple(128, 0, 128);
inline const QColor kGreen(0, 128, 0);
inline const QColor kTeal(0, 128, 128);
inline const QColor kNavy(0, 0, 128);
inline const QColor kBlack(0, 0, 0);
inline const QColor kWhite(255, 255, 255);
inline const QColor kGrey(128, 128, 128);
inline const QColor kSilver(192, 192, 192);
inline const QColor kMoneyGreen(192, 220, 192);

[[nodiscard]] QFont pixelFont(int pixels, const QString& family, bool bold = false,
                              bool italic = false);

// Text colour for the enabled states only, so that a disabled control greys out as usual.
void setTextColour(QWidget* w, const QColor& colour);
// One role's colour in every state. A Window background is painted by the widget itself.
void paint(QWidget* w, QPalette::ColorRole role, const QColor& colour);
