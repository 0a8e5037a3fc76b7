#include "program_start.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtGlobal>

#include "fonts.h"

namespace {

// Qt's own texts (the boxes' "确定", a field's context menu) in the language of the rest of the
// window, whatever language the user's desktop speaks.
const QString kQtTranslation = QStringLiteral("qtbase_zh_CN");

void loadQtTexts() {
  auto* translator = new QTranslator(qApp);
  if (translator->load(kQtTranslation, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    qWarning("%s not found: Qt's own buttons and menus stay in English",
             qPrintable(kQtTranslation));
    delete translator;
  }
}

}  // namespace

void prepareApplication() {
  QApplication::setApplicationName(QStringLiteral("suanlingbao"));
  QApplication::setOrganizationName(QStringLiteral("suanlingbao"));
  // No application display name: on X11 Qt appends it to every window title that does not end
  // with it ("友情提示 — 算灵宝"). Each window names itself: the main window and the error box
  // 算灵宝, the friendly box 友情提示.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/suanlingbao.png")));
  loadQtTexts();
  registerFontSubstitutes();
}
