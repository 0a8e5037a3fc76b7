/*
 * Shows a critical message box and waits until it is closed.
 */
#include "error_guard.h"

#include <QMessageBox>

void showErrorBox(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, kProgramName, message, QMessageBox::Ok, parent);
  box.exec();
}
