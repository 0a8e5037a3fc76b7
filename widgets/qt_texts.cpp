/*
 * Loads Qt's own translation from the translations folder of the Qt installation and installs it
 * on the application, which must already exist.
 */
#include "qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>
#include <QtGlobal>

namespace {
const QString kQtTranslation = QStringLiteral("qtbase_zh_CN");
}  // namespace

void loadQtChineseTexts() {
  // installTranslator takes no ownership, so the application as parent keeps the translator alive.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(kQtTranslation, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    qWarning("%s not found: Qt's own buttons and menus stay in English",
             qPrintable(kQtTranslation));
    delete translator;
  }
}
