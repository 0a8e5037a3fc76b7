/*
 * Runs a modal box without an icon under one fixed title; the caller goes on only after it is
 * closed.
 */
#include "friendly_box.h"

#include <QMessageBox>
#include <QString>

namespace {
const QString kFriendlyTitle = QStringLiteral("友情提示");
}  // namespace

void showFriendlyBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, kFriendlyTitle, text, QMessageBox::Ok, parent);
  box.exec();
}
