#include "window_reader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Asked last for the QWidget level of a class: dialogs, main windows and menus have been
// answered by their own classes before it, so only plain widgets that are windows come here.
QAccessibleInterface* windowReaders(const QString& className, QObject* object) {
  if (className != QLatin1String("QWidget")) return nullptr;
  auto* w = qobject_cast<QWidget*>(object);
  if (w == nullptr || !w->isWindow()) return nullptr;
  return new QAccessibleWidget(w, QAccessible::Window);
}

}  // namespace

void readWindowsAsWindows() {
  static const bool installed = [] {
    QAccessible::installFactory(windowReaders);
    return true;
  }();
  (void)installed;
}
