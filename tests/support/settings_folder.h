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

// The one way a test keeps away from the user's settings: a throw-away folder for the whole test
// program, made at the first call. Call it before anything reads a setting (Qt remembers where
// the settings are at the first read), e.g. first in initTestCase; FormFixture calls it too.
inline QString keepTestSettings() {
  static QTemporaryDir dir;
  static bool kept = false;
  if (!kept) {
    kept = true;
    keepSettingsIn(dir);
  }
  return dir.path();
}
