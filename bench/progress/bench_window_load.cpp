// The progress book opening a large log offscreen: from openLog until its papers are on screen
// (read, table, chart thinned, summary), against the reader alone on the same file.
//   QT_QPA_PLATFORM=offscreen bench_window_load [PAPERS]    default 100000
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <cstdio>
#include <fstream>
#include <string>

#include "progress_chart.h"
#include "progress_window.h"
#include "sample_log.h"

namespace {

long statusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int papers = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string path = "/tmp/slb-bench-window-" + std::to_string(getpid()) + ".txt";
  sample_log::makeLog(path, papers);

  const double megabytes = static_cast<double>(std::ifstream(path, std::ios::ate).tellg()) / 1e6;

  ProgressWindow window;
  window.show();
  QApplication::processEvents();
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak from here on
  const long before = statusKb("VmRSS:");
  QSignalSpy shown(&window, &ProgressWindow::logShown);
  QElapsedTimer timer;
  timer.start();
  window.openLog(QString::fromStdString(path));
  shown.wait(60000);
  const qint64 windowMs = timer.elapsed();
  timer.restart();
  window.grab();  // one full paint of the table and the thinned chart
  const qint64 paintMs = timer.elapsed();
  const long peak = statusKb("VmHWM:");

  timer.restart();
  const std::size_t read = readExerciseLog(path).papers.size();
  const qint64 readerMs = timer.elapsed();
  const auto* chart = window.findChild<ProgressChart*>(QStringLiteral("chartView"));
  std::remove(path.c_str());

  std::printf(
      "%d papers, %.1f MB: reader %lld ms, window until shown %lld ms (ratio %.2fx), "
      "first paint %lld ms; chart draws %d of %zu papers\n",
      papers, megabytes, static_cast<long long>(readerMs), static_cast<long long>(windowMs),
      double(windowMs) / double(std::max<qint64>(1, readerMs)), static_cast<long long>(paintMs),
      chart->scoreSeries()->count(), read);
  std::printf("window memory for the log: %.1f MB = %.2fx the file (target <= 2x)\n",
              double(peak - before) / 1024.0, double(peak - before) / 1024.0 / megabytes);
  return shown.isEmpty() ? 1 : 0;
}
