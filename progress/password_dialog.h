// "修改密码…": the parent changes the password that shows the answers in 算灵宝: the current one,
// then the new one twice, by the same rule as suanlingbao-passwd. A refused change says why and
// lets the parent try again; a stored one closes the dialog.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

class PasswordDialog : public QDialog {
 public:
  explicit PasswordDialog(QWidget* parent = nullptr);

  void accept() override;

 private:
  QLineEdit* current_;
  QLineEdit* first_;
  QLineEdit* second_;
  QLabel* message_;
};
