// A click on the progress book's 全家 tab with three children of 10,000 papers each (a log and an
// answer store apiece, as a heavy family's two years make them), offscreen: how long the click
// holds the window's thread, and the longest the thread is held until every row is counted,
// against counting the rows on the window's thread as the tab once did (goal: no click over
// 100 ms). Also how long closing the window waits for a count still running.
//   QT_QPA_PLATFORM=offscreen bench_family_click [PAPERS]    default 10000
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "answer_store.h"
#include "children_list.h"
#include "exercise_log.h"
#include "family_figures.h"
#include "kept_papers.h"
#include "log_format.h"
#include "log_path.h"
#include "progress_window.h"

namespace {

using kept_papers::kAnswers;
constexpr int kChildren = 3;
constexpr int kClicks = 7;
const QString kCounting = QStringLiteral("正在统计…");

// One child's folder: every 50th paper drawn and never handed in (in the log only), the others
// handed in, their blocks in 题目.txt and their answers in 答题记录.sqlite.
void makeChild(const std::filesystem::path& folder, int papers) {
  std::filesystem::create_directories(folder);
  XoshiroSource random(20270105);
  const std::int64_t start = kept_papers::twoYearsAgoMs();
  AnswerStore store(folder / "答题记录.sqlite");
  std::ofstream log(folder / "题目.txt", std::ios::binary);
  for (int p = 0; p < papers; ++p) {
    const ExerciseSettings& s = kept_papers::anyKind(random);
    KeptPaper paper;
    paper.handedInAtMs = kept_papers::handedInAtMs(start, p, papers);
    paper.drawnAtMs = paper.handedInAtMs - 5 * 60'000;
    paper.dateLine = LogTime::localAt(std::chrono::system_clock::time_point(
                                          std::chrono::milliseconds(paper.drawnAtMs)))
                         .text();
    paper.settings = s;
    paper.settings.questionCount = kAnswers;
    paper.minutes = 5;
    int right = 0;
    std::string block = paper.dateLine + "\r\n";
    for (int i = 1; i <= kAnswers; ++i) {
      random.seed64(static_cast<std::uint64_t>(p * kAnswers + i));
      KeptAnswer a = kept_papers::rolledAnswer(i, drawQuestion(s, random), random);
      if (!a.typed.empty()) a.firstKeyMs = a.lastKeyMs = i * 7000;
      right += a.right ? 1 : 0;
      block += a.question + "\r\n";
      paper.answers.push_back(std::move(a));
    }
    block += "\r\n";
    if (p % 50 != 49) {
      std::ostringstream score;
      score << 100.0 * right / kAnswers;
      paper.score = score.str();
      block += logScoreLine(paper.score) + "\r\n" + logTimeLine("5", "0") + "\r\n\r\n";
      store.keep(paper);
    }
    log << toGbk(block);
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool counting(const QTableWidget* table) {
  for (int r = 0; r < table->rowCount(); ++r)
    if (table->item(r, 1) == nullptr || table->item(r, 1)->text() == kCounting) return true;
  return false;
}

// Runs the event loop until every row is counted; the longest the window's thread went without
// coming back to its loop meanwhile, in ms.
double longestHoldUntilCounted(const QTableWidget* table) {
  QElapsedTimer sinceTick;
  double longest = 0;
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
    sinceTick.restart();
    if (!counting(table)) loop.quit();
  });
  sinceTick.start();
  tick.start();
  QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
  loop.exec();
  return longest;
}

void clickTab(QTabWidget* tabs, int index) {
  QTabBar* bar = tabs->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

}  // namespace

int main(int argc, char** argv) {
  // The family's list and folders in a throw-away home, never the user's.
  QTemporaryDir home;
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("suanlingbao"));
  QCoreApplication::setApplicationName(QStringLiteral("suanlingbao-progress"));
  const int papers = argc > 1 ? std::atoi(argv[1]) : 10000;

  QElapsedTimer timer;
  timer.start();
  const std::filesystem::path first = QFile::encodeName(home.filePath("小明")).toStdString();
  makeChild(first, papers);
  std::vector<Child> children;
  for (const char* name : {"小明", "小红", "小刚"}) {
    const QString folder = home.filePath(QString::fromUtf8(name));
    if (folder != home.filePath("小明"))
      std::filesystem::copy(first, QFile::encodeName(folder).toStdString());
    children.push_back(ChildrenList().add(QString::fromUtf8(name), folder));
  }
  std::printf("made %d children of %d papers in %.1f s\n", kChildren, papers,
              static_cast<double>(timer.elapsed()) / 1000);

  // As the tab did on every click: each child read and counted on the window's thread.
  std::vector<double> before;
  for (int i = 0; i < kClicks; ++i) {
    timer.restart();
    const auto now = std::chrono::system_clock::now();
    for (const Child& child : children) (void)familyFigures(readChildRecords(child), now);
    before.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }

  auto window = std::make_unique<ProgressWindow>();
  QSignalSpy shown(window.get(), &ProgressWindow::logShown);
  window->openLog(logPathIn(children[0].folder));
  window->show();
  if (!shown.wait(60000)) return 1;
  auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("progressTabs"));
  auto* table = window->findChild<QTableWidget*>(QStringLiteral("familyTable"));
  const int familyTab = tabs->indexOf(window->findChild<QWidget*>(QStringLiteral("familyTab")));

  std::vector<double> clicks, holds, untilCounted;
  for (int i = 0; i < kClicks; ++i) {
    clickTab(tabs, 0);
    QApplication::processEvents();
    timer.restart();
    clickTab(tabs, familyTab);
    clicks.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    holds.push_back(longestHoldUntilCounted(table));
    untilCounted.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  const QString row = table->item(0, 1)->text() + " | " + table->item(0, 2)->text();

  // Closing while a count is still running: the window waits for its thread to stop.
  clickTab(tabs, 0);
  QApplication::processEvents();
  clickTab(tabs, familyTab);
  const bool stillCounting = counting(table);
  timer.restart();
  window.reset();
  const double closeMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

  std::printf("first row: %s\n", row.toUtf8().constData());
  std::printf(
      "全家 click, %d children x %d papers, median of %d:\n"
      "  before (counted on the window's thread): %.1f ms\n"
      "  after: the click holds the window %.1f ms (max %.1f); longest hold until counted %.1f "
      "ms (max %.1f); all rows counted after %.1f ms\n"
      "  ratio before/after click: %.0fx (goal: no click over 100 ms)\n"
      "  closing mid-count (%s) waits %.1f ms\n",
      kChildren, papers, kClicks, median(before), median(clicks),
      *std::max_element(clicks.begin(), clicks.end()), median(holds),
      *std::max_element(holds.begin(), holds.end()), median(untilCounted),
      median(before) / std::max(0.001, median(clicks)), stillCounting ? "still counting" : "done",
      closeMs);
  return 0;
}
