/*
 * Turns a key event into the text it would type, then judges such text one character at a time
 * against the digits, Backspace and Enter.
 */
#include "limit_key_filter.h"

#include <QKeyEvent>

namespace {
constexpr char16_t kBackspace = 8;
constexpr char16_t kEnter = 13;
constexpr char16_t kEscape = 27;
}  // namespace

QString typedText(const QKeyEvent& event) {
  const int key = event.key();
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:  // Qt reports "\x7f" for it, yet it types nothing
      return {};
    case Qt::Key_Backspace:
      return QString(QChar(kBackspace));
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QString(QChar(kEnter));
    case Qt::Key_Escape:
      return QString(QChar(kEscape));
    default:
      break;
  }
  const Qt::KeyboardModifiers mods = event.modifiers();
  const bool control = mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier);
  // Letters count from 1, so Ctrl+H gives 8 and Ctrl+M gives 13: these two pass the filter as
  // Backspace and Enter.
  if (control && key >= Qt::Key_A && key <= Qt::Key_Z) {
    return QString(QChar(char16_t(key - Qt::Key_A + 1)));
  }
  return event.text();
}

bool isLimitCharacter(QChar c) {
  return (c >= u'0' && c <= u'9') || c == QChar(kBackspace) || c == QChar(kEnter);
}

// One refused character refuses the whole text; empty text passes.
bool isLimitText(const QString& text) {
  for (QChar c : text) {
    if (!isLimitCharacter(c)) return false;
  }
  return true;
}
