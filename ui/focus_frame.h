// A clear frame around the control that has the keyboard focus. The window's own style marks a
// focused button or check box with a faint line only, which a child at the keyboard does not see.
#pragma once

#include <QFocusFrame>

class FocusFrame : public QFocusFrame {
 public:
  // Follows the focus among the window's controls.
  explicit FocusFrame(QWidget* window);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* window_;
};
