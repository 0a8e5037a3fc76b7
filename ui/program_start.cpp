#include "program_start.h"

#include <QApplication>
#include <QIcon>

#include "error_guard.h"
#include "fonts.h"

void prepareApplication() {
  QApplication::setApplicationName(QStringLiteral("suanlingbao"));
  QApplication::setOrganizationName(QStringLiteral("suanlingbao"));
  QApplication::setApplicationDisplayName(kProgramName);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/suanlingbao.png")));
  registerFontSubstitutes();
}
