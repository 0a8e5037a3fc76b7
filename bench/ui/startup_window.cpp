// 算灵宝's start as main.cpp does it, up to the first painted window; see startup.sh.
#include <QApplication>

#include "form1.h"
#include "program_start.h"
#include "shown_probe.h"

int main(int argc, char* argv[]) {
  const long long launched = launchStamp(argc, argv);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  prepareApplication();
  TForm1 form1;
  form1.show();
  ShownProbe probe(&form1, launched);
  return QApplication::exec();
}
