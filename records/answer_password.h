// The answer password setting: only a salted PBKDF2-HMAC-SHA256 hash is ever stored.
#pragma once

#include <QByteArray>
#include <QString>

class AnswerPassword {
 public:
  // 3000 rounds take about 5 ms here; the check runs on every keystroke in the password field,
  // so it has to stay well under 10 ms.
  static constexpr int kIterations = 3000;

  AnswerPassword();  // reads the user's setting, or the shipped default
  [[nodiscard]] bool matches(const QString& typed) const;  // constant-time compare

  static void store(const QString& password);  // new salt, writes the hash to the settings
  static void reset();                         // back to the shipped default

  // The one rule for changing the password, for suanlingbao-passwd and the progress book:
  // the current password first, then a new one that is not empty, typed twice alike. Checked in
  // that order; only kStored changes anything.
  enum class Change { kStored, kWrongCurrent, kEmpty, kMismatch };
  [[nodiscard]] static Change change(const QString& current, const QString& first,
                                     const QString& second);
  // What the tool and the dialog say about a change: "新密码已保存。", "当前密码不对，…".
  [[nodiscard]] static QString said(Change change);

 private:
  QByteArray salt_;
  QByteArray hash_;
  int iterations_ = kIterations;
};
