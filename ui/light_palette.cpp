/*
 * Builds a light palette from fixed colours in two passes. The first writes each role for the
 * active, inactive and disabled groups alike; the second overwrites a few roles of the disabled
 * group, so that greyed controls differ from live ones.
 */
#include "light_palette.h"

#include <QColor>

namespace {

const QColor kButtonFace(240, 240, 240);
const QColor kWindowText(0, 0, 0);
const QColor kFieldWhite(255, 255, 255);
const QColor kGreyText(120, 120, 120);
const QColor kLight(255, 255, 255);
const QColor kMidlight(227, 227, 227);
const QColor kMid(160, 160, 160);
const QColor kDark(160, 160, 160);
const QColor kShadow(105, 105, 105);
const QColor kSelection(0, 120, 215);
const QColor kTipBase(255, 255, 220);
const QColor kLink(0, 0, 255);
const QColor kLinkVisited(128, 0, 128);

}  // namespace

QPalette lightPalette() {
  QPalette p;
  // Every role is set, so nothing of the desktop's palette shows through to a child.
  const auto all = [&p](QPalette::ColorRole role, const QColor& colour) {
    p.setColor(QPalette::All, role, colour);
  };
  all(QPalette::Window, kButtonFace);
  all(QPalette::Button, kButtonFace);
  all(QPalette::AlternateBase, kButtonFace);
  all(QPalette::WindowText, kWindowText);
  all(QPalette::ButtonText, kWindowText);
  all(QPalette::Text, kWindowText);
  all(QPalette::ToolTipText, kWindowText);
  all(QPalette::BrightText, kFieldWhite);
  all(QPalette::Base, kFieldWhite);
  all(QPalette::Light, kLight);
  all(QPalette::Midlight, kMidlight);
  all(QPalette::Mid, kMid);
  all(QPalette::Dark, kDark);
  all(QPalette::Shadow, kShadow);
  all(QPalette::Highlight, kSelection);
  all(QPalette::HighlightedText, kFieldWhite);
  all(QPalette::ToolTipBase, kTipBase);
  all(QPalette::PlaceholderText, kGreyText);
  all(QPalette::Link, kLink);
  all(QPalette::LinkVisited, kLinkVisited);
  // This has to follow the calls above: QPalette::All covers the Disabled group too, so a grey set
  // earlier would be overwritten with black.
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    p.setColor(QPalette::Disabled, role, kGreyText);
  // A disabled field takes the button face, 240 instead of 255, so it looks closed to typing.
  p.setColor(QPalette::Disabled, QPalette::Base, kButtonFace);
  return p;
}
