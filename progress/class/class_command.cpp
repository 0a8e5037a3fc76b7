/*
 * Carries out a --class command line in one of two ways. With an output file it checks that file,
 * reads the class, writes one CSV and returns without making a QApplication; otherwise it opens
 * the class window and returns what the event loop gives. The combinations of options are settled
 * by parse before anything runs, and the later code leans on that. Exceptions caught on the way
 * are explained on stderr and give 1.
 */
#include "class_command.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>

#include "class_book.h"
#include "class_book_rows.h"
#include "class_book_window.h"
#include "class_names.h"
#include "class_server.h"
#include "csv_export.h"
#include "export_file.h"
#include "mistake_book.h"
#include "progress_start.h"

namespace {

const QString kUsage = QStringLiteral(
    "用法：suanlingbao-progress --class 班级 [--server 连接串] [--csv 输出.csv]\n"
    "      suanlingbao-progress --class 班级 [--server 连接串] --pupil 学生 --answers-csv "
    "输出.csv\n"
    "      suanlingbao-progress --class 班级 [--server 连接串] --pupil 学生 --mistakes-csv "
    "输出.csv\n"
    "      老师的登录照 libpq 的办法给出：PG* 环境变量、~/.pg_service.conf 里的服务、~/.pgpass "
    "里的密码，"
    "或 --server 'host=… dbname=… user=…'（密码不要写在命令行上）。\n");

void say(const QString& text) {
  const QByteArray bytes = (text + '\n').toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

// An empty field stands for an option not given.
struct ClassArgs {
  std::string className;
  std::string conninfo;
  QString csv;
  std::string pupil;  // with --answers-csv or --mistakes-csv: whose
  QString answersCsv;
  QString mistakesCsv;
};

const QString kNoSuchPupil = QStringLiteral("班级里没有这个学生：%1");

// False when the words are not --class CLASS with at most one --server and one --csv.
bool parse(const QStringList& args, ClassArgs& out) {
  bool named = false;
  // Words are read in pairs from the first one on, so args must not hold the program's name. The
  // branches ask for a field still empty, so a second --csv after a filled one falls to the last
  // else and is refused.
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
    } else if (key == QStringLiteral("--pupil") && out.pupil.empty()) {
      out.pupil = value.toStdString();
    } else if (key == QStringLiteral("--answers-csv") && out.answersCsv.isEmpty()) {
      out.answersCsv = value;
    } else if (key == QStringLiteral("--mistakes-csv") && out.mistakesCsv.isEmpty()) {
      out.mistakesCsv = value;
    } else {
      return false;
    }
  }
  // A pupil's exports name the pupil, and one export at a time.
  const int exports = !out.csv.isEmpty() + !out.answersCsv.isEmpty() + !out.mistakesCsv.isEmpty();
  const bool pupilExport = !out.answersCsv.isEmpty() || !out.mistakesCsv.isEmpty();
  // The last test wants a pupil exactly when a pupil's export is asked: --pupil with --answers-csv
  // is true on both sides and passes, --pupil with --csv is false against true and fails.
  return named && exports <= 1 && pupilExport == !out.pupil.empty();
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
    // Joining works as a choice because parse let at most one of the three be filled.
    const QString out = a.csv + a.answersCsv + a.mistakesCsv;  // the one given
    if (!out.isEmpty()) {
      // Asked before the server is: a file that is not ours is never written.
      if (const QString refusal = exportRefusal(out, {}); !refusal.isEmpty()) {
        say(refusal);
        return 1;
      }
      // One moment for both the class book and the mistake book, so their days are counted from
      // the same point.
      const auto now = std::chrono::system_clock::now();
      auto c = classroom::connect(a.conninfo);
      const classroom::ClassBook book = classroom::readClassBook(*c, a.className, now);
      if (!a.csv.isEmpty()) {
        writeExportFile(out, classBookCsv(book), {});
        return 0;
      }
      // The pupil by shown name or login, as the book lists them.
      const auto pupil = std::find_if(book.pupils.begin(), book.pupils.end(), [&](const auto& p) {
        return p.name == a.pupil || p.login == a.pupil;
      });
      if (pupil == book.pupils.end()) {
        say(kNoSuchPupil.arg(QString::fromStdString(a.pupil)));
        return 1;
      }
      // Asked by login even when the pupil was given by shown name, over the connection already
      // open.
      const std::vector<KeptPaper> papers = classroom::pupilPapers(*c, a.className, pupil->login);
      writeExportFile(
          out,
          a.answersCsv.isEmpty() ? mistakesCsv(buildMistakeBook(papers, now)) : answersCsv(papers),
          {});
      return 0;
    }
  } catch (const std::exception& e) {
    say(QString::fromStdString(classroom::explain(e)));
    return 1;
  }
  // QApplication keeps a reference to this count, so it must be a variable that outlives app.
  int qtArgc = argc > 0 ? 1 : 0;  // the window reads no Qt options
  QApplication app(qtArgc, argv);
  prepareProgressApplication();
  // Not deleted here: the window deletes itself on closing.
  auto* window = new ClassBookWindow(a.className, a.conninfo);
  window->show();
  return QApplication::exec();
}
