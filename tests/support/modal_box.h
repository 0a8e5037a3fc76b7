// Answers every modal message box while it lives, the way a user would: once the box is on the
// screen it records what the box shows, lets the test look at the box itself, then clicks OK (or
// the button the test chose, or closes the box when it has neither, which the recorded buttons
// then show).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <utility>

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QString okText;  // the OK button's own words, empty when the box has none
};

class ModalAnswerer {
 public:
  // Runs on each box once it is exposed and before it is answered, for what only the screen
  // knows (the window titles the window manager reads, say).
  using Look = std::function<void(QMessageBox&)>;

  explicit ModalAnswerer(Look look = {}, QMessageBox::StandardButton press = QMessageBox::Ok)
      : look_(std::move(look)), press_(press) {
    arm();
  }
  // A box that asks: answered with this button (Yes, No).
  explicit ModalAnswerer(QMessageBox::StandardButton press) : ModalAnswerer(Look{}, press) {}
  ~ModalAnswerer() { *alive_ = false; }
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;

  [[nodiscard]] const QList<SeenBox>& boxes() const { return boxes_; }

 private:
  void arm() {
    QTimer::singleShot(10, [alive = alive_, self = this] {
      if (!*alive) return;
      QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Waiting for the box to show runs the event loop, which may end the test or the box.
      if (box && QTest::qWaitForWindowExposed(box) && *alive && box) self->answer(*box);
      if (*alive) self->arm();
    });
  }

  void answer(QMessageBox& box) {
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    boxes_.append({box.windowTitle(), box.text(), box.icon(), box.standardButtons(),
                   ok != nullptr ? ok->text() : QString()});
    if (look_) look_(box);
    QAbstractButton* chosen = box.button(press_);
    if (chosen == nullptr) chosen = ok;
    if (chosen != nullptr) {
      QTest::mouseClick(chosen, Qt::LeftButton);
    } else {
      box.reject();
    }
  }

  Look look_;
  QMessageBox::StandardButton press_ = QMessageBox::Ok;
  QList<SeenBox> boxes_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
