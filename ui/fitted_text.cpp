#include "fitted_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

namespace {

// Free pixels between the ink and the label's edges, so no face touches its neighbours.
constexpr int kSideRoom = 2;
constexpr int kTopRoom = 1;
constexpr int kSmallestPixels = 6;

class FittedTextPainter : public QObject {
 public:
  FittedTextPainter(QLabel* label, QMargins inset) : QObject(label), inset_(inset) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* label = static_cast<QLabel*>(watched);
    const QString text = label->text();
    if (text.isEmpty()) return true;

    const QRect room =
        label->rect().adjusted(kSideRoom, kTopRoom, -kSideRoom, -kTopRoom).marginsRemoved(inset_);
    QFont font = label->font();
    QRect ink = QFontMetrics(font).tightBoundingRect(text);
    while (font.pixelSize() > kSmallestPixels &&
           (ink.width() > room.width() || ink.height() > room.height())) {
      font.setPixelSize(font.pixelSize() - 1);
      ink = QFontMetrics(font).tightBoundingRect(text);
    }
    // The ink, not the advance box, is placed: a face's side bearings are not even.
    const Qt::Alignment align = label->alignment();
    const int x = align & Qt::AlignHCenter ? (room.width() - ink.width()) / 2 : 0;
    const int y = align & Qt::AlignVCenter ? (room.height() - ink.height()) / 2 : 0;
    const QPoint origin(room.left() + x - ink.left(), room.top() + y - ink.top());
    QPainter painter(label);  // starts with the label's own text colour
    painter.setFont(font);
    painter.drawText(origin, text);
    return true;
  }

 private:
  const QMargins inset_;
};

}  // namespace

void drawTextFitted(QLabel* label, QMargins inset) {
  label->installEventFilter(new FittedTextPainter(label, inset));
}
