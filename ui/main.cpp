// 算灵宝: arithmetic papers for a child, set by a parent.
#include <QApplication>
#include <cstring>

#include "form1.h"
#include "program_start.h"

namespace {

// suanlingbao --review: the review paper 错题复习. Every other argument is left alone, as
// before the option existed.
constexpr const char* kReviewOption = "--review";

bool reviewAsked(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], kReviewOption) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool review = reviewAsked(argc, argv);
  // Qt is shown the program's name only.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication app(qtArgc, argv);
  prepareApplication();
  TForm1 form1;  // FormCreate has run when this returns
  // The mistakes come from the answers kept beside the log.
  if (review) form1.enterReviewMode();
  form1.show();
  return QApplication::exec();
}
