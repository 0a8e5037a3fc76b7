#include "class_command.h"

#include <QApplication>
#include <cstdio>

#include "class_book.h"
#include "class_book_rows.h"
#include "class_book_window.h"
#include "class_names.h"
#include "class_server.h"
#include "export_file.h"
#include "progress_start.h"

namespace {

const QString kUsage = QStringLiteral(
    "用法：suanlingbao-progress --class 班级 [--server 连接串] [--csv 输出.csv]\n"
    "      老师的登录照 libpq 的办法给出：PG* 环境变量、~/.pg_service.conf 里的服务、~/.pgpass "
    "里的密码，"
    "或 --server 'host=… dbname=… user=…'（密码不要写在命令行上）。\n");

void say(const QString& text) {
  const QByteArray bytes = (text + '\n').toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

struct ClassArgs {
  std::string className;
  std::string conninfo;
  QString csv;
};

// False when the words are not --class CLASS with at most one --server and one --csv.
bool parse(const QStringList& args, ClassArgs& out) {
  bool named = false;
  for (qsizetype i = 0; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return false;
    const QString& key = args[i];
    const QString& value = args[i + 1];
    if (key == QStringLiteral("--class") && out.className.empty()) {
      out.className = value.toStdString();
      named = true;
    } else if (key == QStringLiteral("--server") && out.conninfo.empty()) {
      out.conninfo = value.toStdString();
    } else if (key == QStringLiteral("--csv") && out.csv.isEmpty()) {
      out.csv = value;
    } else {
      return false;
    }
  }
  return named;
}

}  // namespace

bool isClassCommand(const QStringList& args) { return args.contains(QStringLiteral("--class")); }

int classCommand(const QStringList& args, int argc, char* argv[]) {
  ClassArgs a;
  if (!parse(args, a)) {
    say(kUsage);
    return 1;
  }
  try {
    classroom::checkClassName(a.className);
    if (!a.csv.isEmpty()) {
      // Asked before the server is: a file that is not ours is never written.
      if (const QString refusal = exportRefusal(a.csv, {}); !refusal.isEmpty()) {
        say(refusal);
        return 1;
      }
      auto c = classroom::connect(a.conninfo);
      const classroom::ClassBook book =
          classroom::readClassBook(*c, a.className, std::chrono::system_clock::now());
      writeExportFile(a.csv, classBookCsv(book), {});
      return 0;
    }
  } catch (const std::exception& e) {
    say(QString::fromStdString(classroom::explain(e)));
    return 1;
  }
  int qtArgc = argc > 0 ? 1 : 0;  // the window reads no Qt options
  QApplication app(qtArgc, argv);
  prepareProgressApplication();
  auto* window = new ClassBookWindow(a.className, a.conninfo);
  window->show();
  return QApplication::exec();
}
