// 算灵宝: arithmetic papers for a child, set by a parent.
#include <QApplication>

#include "form1.h"
#include "program_start.h"

int main(int argc, char* argv[]) {
  // No command line is read: Qt is shown the program's name only.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication app(qtArgc, argv);
  prepareApplication();
  TForm1 form1;  // FormCreate has run when this returns
  form1.show();
  return QApplication::exec();
}
