// What the limit fields let through: they take whole numbers only, judged one typed character at
// a time, the way the key reaches the field.
#pragma once

#include <QString>

class QKeyEvent;

// The characters a key types into a one-line field: empty for keys that type nothing (arrows,
// Delete, function keys) and for the focus keys Tab and Backtab. Ctrl with a letter types its
// control character (Ctrl+V gives 0x16) even where the platform reports no text for it.
[[nodiscard]] QString typedText(const QKeyEvent& event);

// Digits "0" to "9", Backspace (8) and Enter (13) pass the filter; everything else is refused.
[[nodiscard]] bool isLimitCharacter(QChar c);
[[nodiscard]] bool isLimitText(const QString& text);
