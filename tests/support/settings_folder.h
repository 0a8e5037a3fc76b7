// Where the answer password is kept, and a throw-away folder to keep it in during a test.
#pragma once

#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

inline QString settingsFile() {
  return QSettings(QSettings::UserScope, "suanlingbao", "suanlingbao").fileName();
}

// Sends the settings of this process and of the tools it starts into dir, so no test touches the
// user's own password.
inline void keepSettingsIn(const QTemporaryDir& dir) {
  QVERIFY(dir.isValid());
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
  QVERIFY2(settingsFile().startsWith(dir.path()), qPrintable(settingsFile()));
}
