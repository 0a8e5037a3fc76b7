#include "progress_start.h"

#include <QApplication>
#include <QIcon>

#include "printed_paper.h"
#include "progress_title.h"
#include "qt_texts.h"
#include "window_reader.h"

namespace {
// The progress book's own picture, the one its menu entry shows, not 算灵宝's.
const QString kIcon = QStringLiteral(":/icons/hicolor/256x256/apps/suanlingbao-progress.png");
}  // namespace

void prepareProgressApplication() {
  QApplication::setApplicationName(QStringLiteral("suanlingbao-progress"));
  QApplication::setOrganizationName(QStringLiteral("suanlingbao"));
  // Equal to the window title, so the window system shows the title alone.
  QApplication::setApplicationDisplayName(kProgressTitle);
  QApplication::setWindowIcon(QIcon(kIcon));
  loadQtChineseTexts();        // the file and print dialogs speak the window's language
  registerPrintedPaperFont();  // as 算灵宝 itself prints
  readWindowsAsWindows();      // a screen reader hears a window, not a "filler"
}
