/*
 * Runs the password dialog modally over the parent window and, once a change was stored, confirms
 * it in a message box. A cancelled dialog ends the command with no change reported.
 */
#include "password_action.h"

#include <QMessageBox>

#include "named_button.h"
#include "password_dialog.h"
#include "progress_title.h"

namespace {

const QString kChangePassword = QStringLiteral("修改密码…");
const QString kPasswordStored =
    QStringLiteral("新密码已保存。算灵宝下次按“看答案”时就要输入新密码。");

}  // namespace

PasswordAction::PasswordAction(QWidget* parent)
    : parent_(parent),
      button_(makeButton(parent, QStringLiteral("passwordButton"), kChangePassword)) {}

void PasswordAction::changePassword() {
  PasswordDialog dialog(parent_);
  if (dialog.exec() != QDialog::Accepted) return;
  QMessageBox box(QMessageBox::Information, kProgressTitle, kPasswordStored, QMessageBox::Ok,
                  parent_);
  box.exec();
}
