// "修改密码…": the answer password changed from the progress book, and a word once it is stored.
#pragma once

class QPushButton;
class QWidget;

class PasswordAction {
 public:
  explicit PasswordAction(QWidget* parent);

  [[nodiscard]] QPushButton* button() const { return button_; }
  void changePassword();

 private:
  QWidget* parent_;
  QPushButton* button_;
};
