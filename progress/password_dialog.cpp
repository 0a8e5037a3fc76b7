/*
 * Builds a form of three masked fields and passes their texts to AnswerPassword, which decides
 * whether the change is stored. OK leads to the accept() override, which closes the dialog only
 * after a stored change; a refusal keeps it open and shows the reason in a label that starts
 * hidden.
 */
#include "password_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "answer_password.h"

namespace {

const QString kTitle = QStringLiteral("修改密码");
const QString kIntro = QStringLiteral("这是算灵宝里“看答案”要输入的密码。");
const QString kCurrent = QStringLiteral("当前密码：");
const QString kFirst = QStringLiteral("新密码：");
const QString kSecond = QStringLiteral("再输入一次：");

QLineEdit* passwordField(QWidget* parent, const QString& name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setEchoMode(QLineEdit::Password);
  return field;
}

}  // namespace

PasswordDialog::PasswordDialog(QWidget* parent)
    : QDialog(parent),
      current_(passwordField(this, QStringLiteral("currentPassword"))),
      first_(passwordField(this, QStringLiteral("newPassword"))),
      second_(passwordField(this, QStringLiteral("newPasswordAgain"))),
      message_(new QLabel(this)) {
  setObjectName(QStringLiteral("passwordDialog"));
  setWindowTitle(kTitle);
  message_->setObjectName(QStringLiteral("passwordMessage"));
  message_->setWordWrap(true);
  message_->hide();

  auto* fields = new QFormLayout;
  fields->addRow(kCurrent, current_);
  fields->addRow(kFirst, first_);
  fields->addRow(kSecond, second_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &PasswordDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &PasswordDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(kIntro, this));
  layout->addLayout(fields);
  layout->addWidget(message_);
  layout->addWidget(buttons);
}

// QDialog::accept() is reached only for kStored, so a caller that gets Accepted from exec() may
// say the new password is saved.
void PasswordDialog::accept() {
  const AnswerPassword::Change change =
      AnswerPassword::change(current_->text(), first_->text(), second_->text());
  if (change == AnswerPassword::Change::kStored) {
    QDialog::accept();
    return;
  }
  message_->setText(AnswerPassword::said(change));
  message_->show();
  // Nothing typed stays behind a refusal; the wrong field takes the cursor.
  QLineEdit* retry = change == AnswerPassword::Change::kWrongCurrent ? current_ : first_;
  // The current password is cleared only when it was the wrong one. After another refusal it
  // stays, and just the new password has to be typed twice again.
  if (retry == current_) current_->clear();
  first_->clear();
  second_->clear();
  retry->setFocus();
}
