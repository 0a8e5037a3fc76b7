// Every command of both programs runs inside runGuarded: whatever it throws ends the command there
// and is shown in the error box, so no exception ever reaches Qt's event loop and the window goes
// on.
#pragma once

#include <QString>
#include <exception>

class QWidget;

// The error box: the window's title (算灵宝, 算灵宝成绩册), the error icon, the message and one OK
// button; modal.
void showErrorBox(QWidget* parent, const QString& message);

// Shown for something thrown that carries no message of its own.
inline const QString kUnknownError = QStringLiteral("未知错误");

template <typename Handler>
void runGuarded(QWidget* parent, Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    showErrorBox(parent, QString::fromUtf8(error.what()));
  } catch (...) {
    showErrorBox(parent, kUnknownError);
  }
}
