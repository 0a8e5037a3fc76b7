// The answer password setting: only a salted PBKDF2-HMAC-SHA256 hash is ever stored.
#pragma once

#include <QString>

class AnswerPassword {
 public:
  AnswerPassword();  // reads the user's setting, or the shipped default
  [[nodiscard]] bool matches(const QString& typed) const;  // constant-time compare

  static void store(const QString& password);  // new salt, writes the hash to the settings
  static void reset();                         // back to the shipped default
};
