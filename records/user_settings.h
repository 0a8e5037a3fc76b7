// The user's settings that both programs share: the answer password is kept in them, and the
// children's list lies beside their file. Every part that finds them opens them here.
#pragma once

#include <QSettings>

[[nodiscard]] inline QSettings userSettings() {
  return QSettings(QSettings::UserScope, QStringLiteral("suanlingbao"),
                   QStringLiteral("suanlingbao"));
}
