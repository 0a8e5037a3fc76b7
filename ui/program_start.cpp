#include "program_start.h"

#include <QApplication>
#include <QIcon>

#include "fonts.h"
#include "qt_texts.h"

void prepareApplication() {
  QApplication::setApplicationName(QStringLiteral("suanlingbao"));
  QApplication::setOrganizationName(QStringLiteral("suanlingbao"));
  // No application display name: on X11 Qt appends it to every window title that does not end
  // with it ("友情提示 — 算灵宝"). Each window names itself: the main window and the error box
  // 算灵宝, the friendly box 友情提示.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/suanlingbao.png")));
  loadQtChineseTexts();
  registerFontSubstitutes();
}
