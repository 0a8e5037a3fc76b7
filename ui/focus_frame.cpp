#include "focus_frame.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int kLineWidth = 2;

}  // namespace

// QFocusFrame places itself around its control, in the control's container, just outside it
// (the style's 2-pixel margins), and keeps out of a screen reader's way.
FocusFrame::FocusFrame(QWidget* window) : QFocusFrame(window), window_(window) {
  setObjectName(QStringLiteral("focusFrame"));
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* /*old*/, QWidget* now) {
    const bool ours = now != nullptr && now != window_ && window_->isAncestorOf(now);
    setWidget(ours ? now : nullptr);
    if (!ours) hide();
  });
}

void FocusFrame::paintEvent(QPaintEvent* /*event*/) {
  if (widget() == nullptr) return;
  QPainter painter(this);
  // The window's own selection colour: its light palette, not the desktop's.
  QPen pen(window_->palette().color(QPalette::Active, QPalette::Highlight), kLineWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  const qreal half = kLineWidth / 2.0;
  painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}
