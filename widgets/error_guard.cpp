/*
 * Runs a critical message box modally and returns only once it is closed; without a parent the
 * title is the application's display name.
 */
#include "error_guard.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

void showErrorBox(QWidget* parent, const QString& message) {
  const QString title = parent != nullptr ? parent->window()->windowTitle()
                                          : QGuiApplication::applicationDisplayName();
  QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok, parent);
  box.exec();
}
