#include "class_book_action.h"

#include <QInputDialog>

#include "class_book_window.h"
#include "class_names.h"

namespace {

const QString kAskTitle = QStringLiteral("打开班级");
const QString kAskClass =
    QStringLiteral("班级名（老师的登录照 PG* 环境变量、~/.pg_service.conf 或 ~/.pgpass 给出）：");

}  // namespace

void openClassBook(QWidget* parent) {
  bool ok = false;
  const QString name =
      QInputDialog::getText(parent, kAskTitle, kAskClass, QLineEdit::Normal, {}, &ok).trimmed();
  if (!ok || name.isEmpty()) return;
  classroom::checkClassName(name.toStdString());  // a Chinese sentence in the error box
  // A window of its own, not the book's child: it stays while the book shows another child.
  auto* window = new ClassBookWindow(name.toStdString(), {});
  window->show();
}
