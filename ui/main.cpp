// 算灵宝: arithmetic papers for a child, set by a parent.
#include <QApplication>
#include <QDir>
#include <chrono>
#include <cstdio>
#include <variant>

#include "child_folder.h"
#include "child_picker.h"
#include "children_list.h"
#include "error_guard.h"
#include "form1.h"
#include "friendly_box.h"
#include "program_start.h"
#include "window_start.h"

namespace {

const QString kFolderNotEntered = QStringLiteral("不能进入文件夹 %1。");

void say(const QString& text) {
  const QByteArray bytes = (text + '\n').toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

bool enter(const Child& child) { return QDir::setCurrent(child.folder); }

}  // namespace

int main(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const StartRequest request = readStartRequest(arguments);
  bool review = request.review;
  bool daily = request.daily;
  QString childName;

  // --child NAME is settled before any window: an unknown name is said on the terminal.
  if (request.child) {
    const std::variant<Child, QString> found = childNamed(ChildrenList(), *request.child);
    if (const QString* refusal = std::get_if<QString>(&found)) {
      say(*refusal);
      return 1;
    }
    const Child& child = std::get<Child>(found);
    if (!enter(child)) {
      say(kFolderNotEntered.arg(QDir::toNativeSeparators(child.folder)));
      return 1;
    }
    childName = child.name;
  }

  // Qt is shown the program's name only.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication app(qtArgc, argv);
  prepareApplication();

  // --pick: with no children, the window starts as it always has, in the working folder.
  if (request.pick && !request.child) {
    std::vector<Child> children;
    try {
      children = ChildrenList().children();
    } catch (const ChildrenError& error) {
      showFriendlyBox(nullptr, QString::fromUtf8(error.what()));
    }
    if (!children.empty()) {
      ChildPicker picker(children, std::chrono::system_clock::now(), review);
      picker.exec();
      if (!picker.choice()) return 0;
      // Gone since the picker looked: said by name, and no paper is drawn anywhere else.
      const Child& chosen = picker.choice()->child;
      if (folderMissing(chosen.folder)) {
        showErrorBox(nullptr, missingFolderText(chosen));
        return 1;
      }
      if (!enter(chosen)) {
        showErrorBox(nullptr, kFolderNotEntered.arg(QDir::toNativeSeparators(chosen.folder)));
        return 1;
      }
      childName = picker.choice()->child.name;
      review = picker.choice()->review;
      daily = picker.choice()->daily;
    }
  }

  TForm1 form1;  // FormCreate has run when this returns
  const QString settingsProblem = startInWorkingFolder(form1, childName, review, daily);
  showStartedWindow(form1, settingsProblem);
  return QApplication::exec();
}
