// The yardstick: a bare Qt 6 window of the same size and title, built the same way.
#include <QApplication>
#include <QWidget>

#include "shown_probe.h"

int main(int argc, char* argv[]) {
  const long long launched = launchStamp(argc, argv);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("算灵宝"));
  window.resize(792, 544);
  window.show();
  ShownProbe probe(&window, launched);
  return QApplication::exec();
}
