// 算灵宝成绩册: the exercise log as a table and a chart.
//   suanlingbao-progress [FOLDER|FILE]    the window, on FOLDER/题目.txt
//   suanlingbao-progress --csv OUT [LOG]  the table as CSV, without a window
//   suanlingbao-progress --answers-csv OUT [FOLDER|LOG]  every kept answer as CSV, likewise
//   suanlingbao-progress --mistakes-csv OUT [FOLDER|LOG]  the mistake book as CSV, likewise
//   suanlingbao-progress --report OUT.pdf [FOLDER|LOG] [--week YYYY-MM-DD]  the weekly report
//   suanlingbao-progress --children | --add-child NAME [FOLDER]  the family's children
//   suanlingbao-progress --join-class LINE [FOLDER] | --leave-class [FOLDER]  the child's class
//   suanlingbao-progress --child NAME --print-stack N --pdf OUT.pdf [--vertical]  a stack of
//                                         papers and their keys as a PDF file, likewise
//   suanlingbao-progress --enter-marks CODE --wrong 3,7,12 [--minutes N] [FOLDER]
//                                         a printed paper's marks, without a window
//   --child NAME stands for that child's folder wherever a folder is given
//   suanlingbao-progress --class CLASS [--server CONNINFO] [--csv OUT]  the class book (teacher)
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "answer_store.h"
#include "child_folder.h"
#include "child_paper_actions.h"
#include "children_list.h"
#include "class_command.h"
#include "class_link.h"
#include "csv_export.h"
#include "daily_task_file.h"
#include "day_states.h"
#include "export_file.h"
#include "kept_match.h"
#include "log_file.h"
#include "log_messages.h"
#include "log_path.h"
#include "log_reader.h"
#include "marks_entry.h"
#include "print_actions.h"
#include "printed_keep.h"
#include "progress_start.h"
#include "progress_window.h"
#include "report_page.h"
#include "weekly_figures.h"

namespace {

const QString kUsage = QStringLiteral(
    "用法：suanlingbao-progress [文件夹或文件]\n"
    "      suanlingbao-progress --csv 输出.csv [练习记录]\n"
    "      suanlingbao-progress --answers-csv 输出.csv [文件夹或练习记录]\n"
    "      suanlingbao-progress --mistakes-csv 输出.csv [文件夹或练习记录]\n"
    "      suanlingbao-progress --children\n"
    "      suanlingbao-progress --add-child 名字 [文件夹]\n"
    "      suanlingbao-progress --join-class '老师给的一行' [文件夹]（写 - 则从标准输入读）\n"
    "      suanlingbao-progress --leave-class [文件夹]\n"
    "      suanlingbao-progress --child 名字 --print-stack 张数 --pdf 输出.pdf [--vertical]\n"
    "      suanlingbao-progress --enter-marks 纸-7K2Q --wrong 3,7,12 [--minutes 分钟] [文件夹]\n"
    "      文件夹或练习记录处也可以写 --child 名字\n"
    "      suanlingbao-progress --class 班级 [--server 连接串] [--csv 输出.csv]\n");

const QString kNoChildName = QStringLiteral("--child 后面要写孩子的名字。");
const QString kBadWeek = QStringLiteral("--week 后面要写那一周里的一天，例如 2024-03-08。");
const QString kStackCount = QStringLiteral("--print-stack 后面要写 1–%1 之间的张数。");
const QString kNoPdf = QStringLiteral("--pdf 后面要写输出的 PDF 文件。");

void say(const QString& text) {
  const QByteArray bytes = (text + '\n').toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

// --csv OUT [LOG]: every paper of the log in file order. 0, or the reason and 1.
int exportCsv(const QString& out, const QString& given) {
  const QString log = given.isEmpty() ? logPathIn(QDir::currentPath()) : logFileFor(given);
  // Asked before anything is read: `--csv 题目.txt` with the output forgotten names the log.
  const QStringList records = recordFiles(log);
  if (const QString refused = exportRefusal(out, records); !refused.isEmpty()) {
    say(refused);
    return 1;
  }
  LogContents contents =
      readExerciseLog(std::filesystem::path(QFile::encodeName(log).toStdString()));
  const QStringList messages = logMessages(QDir::toNativeSeparators(log), contents);
  // Nothing to export: no file, one that cannot be read, or one that holds no paper at all.
  if (contents.papers.empty() &&
      (contents.problem != LogProblem::kNone || contents.skippedLines > 0)) {
    say(messages.join('\n'));
    return 1;
  }
  try {
    const KeptDetails kept = keptDetails(
        contents, readAnswerStore(QFile::encodeName(answerStoreBeside(log)).toStdString()));
    std::vector<int> rows;  // the papers that count
    for (std::size_t i = 0; i < contents.papers.size(); ++i)
      if (!contents.papers[i].setAside) rows.push_back(static_cast<int>(i));
    writeExportFile(out, papersCsv(contents, rows, &kept), records);
    if (!kept.store.notice.empty())
      say(QDir::toNativeSeparators(answerStoreBeside(log)) + QStringLiteral("：") +
          QString::fromStdString(kept.store.notice));
  } catch (const std::exception& error) {
    say(QString::fromUtf8(error.what()));
    return 1;
  }
  if (!messages.isEmpty()) say(messages.join('\n'));  // skipped lines and the like, for the record
  return 0;
}

QByteArray mistakesNowCsv(const std::vector<KeptPaper>& papers) {
  return mistakesCsv(buildMistakeBook(papers, std::chrono::system_clock::now()));
}

// --answers-csv OUT [FOLDER|LOG] and --mistakes-csv OUT [FOLDER|LOG]: what the folder's
// 答题记录.sqlite holds, every answer or the mistake book as it stands now. 0, or the reason and 1.
int exportStoreCsv(const QString& out, const QString& given,
                   QByteArray (*csv)(const std::vector<KeptPaper>& papers)) {
  const QString folderOrLog = given.isEmpty() ? QDir::currentPath() : given;
  const QString store = answerStoreBeside(folderOrLog);
  const QStringList records =
      recordFiles(QFileInfo(folderOrLog).isDir() ? logPathIn(folderOrLog) : folderOrLog);
  if (const QString refused = exportRefusal(out, records); !refused.isEmpty()) {
    say(refused);
    return 1;
  }
  const StoreContents contents =
      readAnswerStore(std::filesystem::path(QFile::encodeName(store).toStdString()));
  if (contents.problem != StoreProblem::kNone) {
    say(QDir::toNativeSeparators(store) + QStringLiteral("：") +
        QString::fromStdString(contents.message));
    return 1;
  }
  try {
    writeExportFile(out, csv(contents.papers), records);
  } catch (const std::exception& error) {
    say(QString::fromUtf8(error.what()));
    return 1;
  }
  // Written, but perhaps without the newest papers: said, as the file itself cannot say it.
  if (!contents.notice.empty())
    say(QDir::toNativeSeparators(store) + QStringLiteral("：") +
        QString::fromStdString(contents.notice));
  return 0;
}

// --week YYYY-MM-DD taken out of the arguments: the day, none when not given; false after saying
// why the day cannot be read.
bool weekDay(QStringList& args, std::optional<QDate>& day) {
  const qsizetype at = args.indexOf(QStringLiteral("--week"));
  if (at < 0) return true;
  day = QDate::fromString(args.value(at + 1), QStringLiteral("yyyy-MM-dd"));
  if (!day->isValid()) {
    say(kBadWeek);
    return false;
  }
  args.remove(at, 2);
  return true;
}

LocalDay localDayOf(QDate date) {
  return LocalDay{std::chrono::year{date.year()} /
                  std::chrono::month{static_cast<unsigned>(date.month())} /
                  std::chrono::day{static_cast<unsigned>(date.day())}};
}

// The name of the child whose folder it is, else the folder's own name.
QString childOfFolder(const QString& folder) {
  try {
    for (const Child& child : ChildrenList().children())
      if (resolvedFolder(child.folder) == resolvedFolder(folder)) return child.name;
  } catch (const ChildrenError&) {
    // no list to go by
  }
  return QDir(folder).dirName();
}

// --report OUT [FOLDER|LOG] [--week DAY]: the week holding DAY (this week without it) as the
// book's PDF, named for the child. 0, or the reason and 1.
int exportReport(int argc, char* argv[], const QString& out, const QString& given,
                 const QString& child, std::optional<QDate> day) {
  const QString log = given.isEmpty() ? logPathIn(QDir::currentPath()) : logFileFor(given);
  const QStringList records = recordFiles(log);
  if (const QString refused = exportRefusal(out, records); !refused.isEmpty()) {
    say(refused);
    return 1;
  }
  LogContents contents =
      readExerciseLog(std::filesystem::path(QFile::encodeName(log).toStdString()));
  if (contents.problem != LogProblem::kNone && contents.problem != LogProblem::kNotFound) {
    say(logMessages(QDir::toNativeSeparators(log), contents).join('\n'));
    return 1;
  }
  const QString store = answerStoreBeside(log);
  const KeptDetails kept =
      keptDetails(contents, readAnswerStore(QFile::encodeName(store).toStdString()));
  if (kept.store.problem != StoreProblem::kNone && kept.store.problem != StoreProblem::kNoStore) {
    say(QDir::toNativeSeparators(store) + QStringLiteral("：") +
        QString::fromStdString(kept.store.message));
    return 1;
  }
  const QString name = child.isEmpty() ? childOfFolder(QFileInfo(log).absolutePath()) : child;
  // The page is drawn with Qt's fonts: an application without a screen of its own.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = argc > 0 ? 1 : 0;
  QGuiApplication app(qtArgc, argv);
  const auto now = std::chrono::system_clock::now();
  const LocalDay inWeek = day ? localDayOf(*day) : localDay(now);
  const LocalDay monday = mondayOf(inWeek);
  const WeeklyFigures figures = weeklyFigures(
      contents, kept.store.papers, inWeek, now,
      weekDayStates(dailyTaskOf(QFileInfo(log).absolutePath()), kept.store.papers, monday, now));
  try {
    writeExportFile(out, weeklyReportPdf(figures, name, QDate::currentDate()), records);
  } catch (const std::exception& error) {
    say(QString::fromUtf8(error.what()));
    return 1;
  }
  if (!kept.store.notice.empty())
    say(QDir::toNativeSeparators(store) + QStringLiteral("：") +
        QString::fromStdString(kept.store.notice));
  return 0;
}

// --children: one line per child, the name and the folder between them a tab. --add-child NAME
// [FOLDER]: a new child, with a folder of their own or the one given. 0, or the reason and 1.
int family(const QStringList& args) {
  try {
    ChildrenList list;
    if (args.first() == QStringLiteral("--add-child")) {
      const Child child = list.add(args.at(1), args.value(2));
      std::printf("%s\t%s\n", qPrintable(child.name),
                  qPrintable(QDir::toNativeSeparators(child.folder)));
      return 0;
    }
    for (const Child& child : list.children())
      std::printf("%s\t%s\n", qPrintable(child.name),
                  qPrintable(QDir::toNativeSeparators(child.folder)));
    return 0;
  } catch (const ChildrenError& error) {
    say(QString::fromUtf8(error.what()));
    return 1;
  }
}

// --child NAME in place of a folder becomes that child's folder; false after saying why not.
bool childAsFolder(QStringList& args) {
  const qsizetype at = args.indexOf(QStringLiteral("--child"));
  if (at < 0) return true;
  if (args.value(at + 1).trimmed().isEmpty()) {
    say(kNoChildName);
    return false;
  }
  try {
    const std::optional<Child> child = ChildrenList().find(args.value(at + 1));
    if (!child) {
      say(QStringLiteral("名单里没有叫“%1”的孩子。").arg(args.value(at + 1)));
      return false;
    }
    // Never the folder above it, as a folder that is not there would be read as a log.
    if (folderMissing(child->folder)) {
      say(missingFolderText(*child));
      return false;
    }
    args.replace(at, child->folder);
    if (at + 1 < args.size()) args.removeAt(at + 1);
    return true;
  } catch (const ChildrenError& error) {
    say(QString::fromUtf8(error.what()));
    return false;
  }
}

// A child's folder named by its path while it is missing, said as --child says it: a folder that
// is not there would be taken for a log beside the folder above it, another child's perhaps.
bool missingChildFolder(const QString& given) {
  if (given.isEmpty()) return false;
  std::vector<Child> children;
  try {
    children = ChildrenList().children();
  } catch (const ChildrenError&) {
    return false;  // no list to go by: the path is taken as it is
  }
  const QString path = resolvedFolder(given);
  for (const Child& child : children) {
    if (resolvedFolder(child.folder) != path || !folderMissing(child.folder)) continue;
    say(missingFolderText(child));
    return true;
  }
  return false;
}

const QString kJoinedClass =
    QStringLiteral("已加入班级：以后交的试卷会送到班级。登录密码保存在 %1（只有自己能读）。");
const QString kLeftClass =
    QStringLiteral("已退出班级：交过的试卷都还在这个文件夹里，以后的试卷不再送到班级。");
const QString kNotInClass = QStringLiteral("这个文件夹没有加入班级。");

// --join-class LINE [FOLDER] and --leave-class [FOLDER], in either order around the folder
// (--child NAME has become the folder already). -1 when the arguments are not these.
int classCommand(QStringList args) {
  const qsizetype join = args.indexOf(QStringLiteral("--join-class"));
  const qsizetype leave = args.indexOf(QStringLiteral("--leave-class"));
  if ((join < 0) == (leave < 0)) return -1;
  QString line;
  if (join >= 0) {
    if (join + 1 >= args.size()) return -1;
    line = args.takeAt(join + 1);
    args.removeAt(join);
  } else {
    args.removeAt(leave);
  }
  if (args.size() > 1) return -1;
  const QString folder = args.isEmpty() ? QDir::currentPath() : args.first();
  if (missingChildFolder(folder)) return 1;
  const std::filesystem::path where(
      QFile::encodeName(QFileInfo(folder).absoluteFilePath()).toStdString());
  try {
    if (leave >= 0) {
      say(classroom::leaveClass(where) ? kLeftClass : kNotInClass);
      return 0;
    }
    // The line from standard input keeps the password out of the shell's history.
    if (line == QStringLiteral("-")) {
      char buffer[4096];
      line = std::fgets(buffer, sizeof buffer, stdin) != nullptr
                 ? QString::fromLocal8Bit(buffer).trimmed()
                 : QString();
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    classroom::joinClass(where, line.trimmed().toStdString(), classroom::passwordFile(),
                         now.count());
    say(kJoinedClass.arg(QString::fromStdString(classroom::passwordFile().string())));
    return 0;
  } catch (const std::exception& e) {
    say(QString::fromUtf8(e.what()));
    return 1;
  }
}

// --child NAME --print-stack N --pdf OUT [--vertical], with FOLDER in place of --child NAME
// too: N papers of the child's settings and their keys, as 打印一叠试卷… prints them, written to
// OUT as the exports are. 0, or the reason and 1.
int printStack(int argc, char* argv[], QStringList args) {
  const qsizetype named = args.indexOf(QStringLiteral("--child"));
  const QString child = named >= 0 ? args.value(named + 1) : QString();
  if (!childAsFolder(args)) return 1;
  QString folder;
  QString out;
  int count = 0;
  WorksheetForm form = WorksheetForm::kRows;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QStringLiteral("--print-stack")) {
      bool ok = false;
      count = args.value(++i).toInt(&ok);
      if (!ok || count < 1 || count > kMostStackPapers) {
        say(kStackCount.arg(kMostStackPapers));
        return 1;
      }
    } else if (a == QStringLiteral("--pdf")) {
      out = args.value(++i);
      if (out.isEmpty()) {
        say(kNoPdf);
        return 1;
      }
    } else if (a == QStringLiteral("--vertical")) {
      form = WorksheetForm::kVertical;
    } else if (!a.startsWith('-') && folder.isEmpty()) {
      folder = a;
    } else {
      say(kUsage);
      return 1;
    }
  }
  if (out.isEmpty()) {
    say(kNoPdf);
    return 1;
  }
  if (missingChildFolder(folder)) return 1;
  if (folder.isEmpty()) folder = QDir::currentPath();
  const QStringList records = recordFiles(logPathIn(folder));
  if (const QString refused = exportRefusal(out, records); !refused.isEmpty()) {
    say(refused);
    return 1;
  }
  // Fonts and the painter need a GUI application; no window opens, so no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = argc > 0 ? 1 : 0;
  QGuiApplication app(qtArgc, argv);
  try {
    const ExerciseSettings settings = readableChildSettings(folder).settings();
    std::vector<StackedPaper> papers = drawPaperStack(settings, count, clockSeededSource());
    const QDate today = QDate::currentDate();
    const KeptPrint kept = keepStackPapers(folder, papers, today);
    writeExportFile(out, paperStackPdf(papers, {today, child, form}), records);
    reportUnkept(kept);
  } catch (const std::exception& error) {
    say(QString::fromUtf8(error.what()));
    return 1;
  }
  return 0;
}

const QString kNoWrong = QStringLiteral(
    "--enter-marks 还要写 --wrong 和错的题号，如 --wrong 3,7,12；全对就写 --wrong \"\"。");
const QString kBadMinutes = QStringLiteral("--minutes 后面要写用了几分钟，如 --minutes 12。");

// --enter-marks CODE --wrong LIST [--minutes N] [FOLDER]: a printed paper's marks kept as a paper
// of type 纸上, with the checks and sentences of 录入纸上的成绩…. 0, or the reason and 1.
int enterMarks(QStringList args) {
  args.removeFirst();
  const QString code = args.isEmpty() ? QString() : args.takeFirst();
  std::optional<QString> wrong;
  PaperMarks marks;
  QString folder;
  while (!args.isEmpty()) {
    const QString arg = args.takeFirst();
    if (arg == QStringLiteral("--wrong")) {
      wrong = args.isEmpty() || args.first().startsWith(QStringLiteral("--")) ? QString()
                                                                              : args.takeFirst();
    } else if (arg == QStringLiteral("--minutes")) {
      bool ok = false;
      const int minutes = args.isEmpty() ? 0 : args.takeFirst().toInt(&ok);
      if (!ok || minutes < 1) {
        say(kBadMinutes);
        return 1;
      }
      marks.minutes = minutes;
    } else if (folder.isEmpty() && !arg.startsWith('-')) {
      folder = arg;
    } else {
      say(kUsage);
      return 1;
    }
  }
  if (code.isEmpty() || code.startsWith(QStringLiteral("--"))) {
    say(kUsage);
    return 1;
  }
  if (!wrong) {
    say(kNoWrong);
    return 1;
  }
  if (missingChildFolder(folder)) return 1;
  if (folder.isEmpty()) folder = QDir::currentPath();
  if (!QFileInfo(folder).isDir()) folder = QFileInfo(folder).absolutePath();
  try {
    const PrintedPaper paper = findPrintedPaper(folder, code);
    marks.wrong = wrongPositions(*wrong, static_cast<int>(paper.questions.size()));
    std::printf("%s\n", qPrintable(enterPaperMarks(folder, paper, marks,
                                                   std::chrono::system_clock::now())));
    return 0;
  } catch (const std::exception& error) {
    say(QString::fromUtf8(error.what()));
    return 1;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const QString first = args.value(0);
  if (isClassCommand(args)) return classCommand(args, argc, argv);
  if ((first == QStringLiteral("--children") && args.size() == 1) ||
      (first == QStringLiteral("--add-child") && (args.size() == 2 || args.size() == 3)))
    return family(args);
  if (args.contains(QStringLiteral("--print-stack"))) return printStack(argc, argv, args);
  // The report names the child it is for: the name given with --child.
  const bool childGiven = args.contains(QStringLiteral("--child"));
  const QString childName =
      childGiven ? args.value(args.indexOf(QStringLiteral("--child")) + 1) : QString();
  if (!childAsFolder(args)) return 1;
  if (args.contains(QStringLiteral("--join-class")) ||
      args.contains(QStringLiteral("--leave-class"))) {
    const int done = classCommand(args);
    if (done < 0) say(kUsage);
    return done < 0 ? 1 : done;
  }

  // --child NAME before --enter-marks has become the folder in front of it.
  if (const qsizetype at = args.indexOf(QStringLiteral("--enter-marks")); at >= 0) {
    QStringList rest = args.mid(at);
    for (qsizetype i = 0; i < at; ++i) rest << args.at(i);
    return enterMarks(rest);
  }
  if (!args.isEmpty() && args.first() == QStringLiteral("--report")) {
    std::optional<QDate> day;
    if (!weekDay(args, day)) return 1;
    if (args.size() < 2 || args.size() > 3) {
      say(kUsage);
      return 1;
    }
    if (missingChildFolder(args.value(2))) return 1;
    return exportReport(argc, argv, args.at(1), args.value(2), childName, day);
  }

  if (!args.isEmpty() && args.first() == QStringLiteral("--csv")) {
    if (args.size() < 2 || args.size() > 3) {
      say(kUsage);
      return 1;
    }
    if (missingChildFolder(args.value(2))) return 1;
    return exportCsv(args.at(1), args.value(2));
  }
  const bool answers = !args.isEmpty() && args.first() == QStringLiteral("--answers-csv");
  const bool mistakes = !args.isEmpty() && args.first() == QStringLiteral("--mistakes-csv");
  if (answers || mistakes) {
    if (args.size() < 2 || args.size() > 3) {
      say(kUsage);
      return 1;
    }
    if (missingChildFolder(args.value(2))) return 1;
    return exportStoreCsv(args.at(1), args.value(2), answers ? answersCsv : mistakesNowCsv);
  }
  if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith('-'))) {
    say(kUsage);
    return args.first() == QStringLiteral("--help") ? 0 : 1;
  }
  if (missingChildFolder(args.value(0))) return 1;

  int qtArgc = argc > 0 ? 1 : 0;  // the window reads no Qt options
  QApplication app(qtArgc, argv);
  prepareProgressApplication();
  ProgressWindow window;
  std::vector<Child> children;
  try {
    children = ChildrenList().children();
  } catch (const ChildrenError&) {
    // The 全家 tab says why; the book starts as it would without a family.
  }
  window.openLog(startFile(args.value(0), children));
  window.show();
  // Once per start, after the window is on screen: the family's first child from ~/题目.txt.
  QTimer::singleShot(0, &window, [&window] { window.offerFirstChild(); });
  return QApplication::exec();
}
