// Answers every modal message box while it lives: records what the box showed, then presses
// its OK button (or closes it when it has none, which the recorded buttons then show).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <memory>

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

class ModalAnswerer {
 public:
  ModalAnswerer() { arm(); }
  ~ModalAnswerer() { *alive_ = false; }
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;

  [[nodiscard]] const QList<SeenBox>& boxes() const { return *boxes_; }

 private:
  void arm() {
    QTimer::singleShot(10, [alive = alive_, boxes = boxes_, self = this] {
      if (!*alive) return;
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes->append({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
          ok->click();
        } else {
          box->reject();
        }
      }
      self->arm();
    });
  }

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<QList<SeenBox>> boxes_ = std::make_shared<QList<SeenBox>>();
};
