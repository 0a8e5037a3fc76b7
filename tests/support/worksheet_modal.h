// Answers the next modal message box with OK and remembers what it showed.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <memory>

// A timer started before the box opens fills this record from within the box's own event loop;
// seen stays false when no box came.
struct SeenBox {
  bool seen = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

inline std::shared_ptr<SeenBox> answerNextBox() {
  auto seen = std::make_shared<SeenBox>();
  auto* poll = new QTimer;
  poll->setInterval(10);
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, seen, tries] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box) {
      seen->seen = true;
      seen->title = box->windowTitle();
      seen->text = box->text();
      seen->icon = box->icon();
      seen->buttons = box->standardButtons();
      box->accept();
    }
    // One box ends the polling; without one it gives up on the 301st tick, about three seconds in,
    // and the timer is deleted.
    if (box || ++*tries > 300) {
      poll->stop();
      poll->deleteLater();
    }
  });
  poll->start();
  return seen;
}
