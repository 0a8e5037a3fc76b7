// Start-up probe shared by the two start-up programs: once the window has been exposed and
// painted for the first time, print the time since the launcher's timestamp and the resident
// memory, then quit.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>

class ShownProbe : public QObject {
 public:
  // launchNs: CLOCK_REALTIME in nanoseconds taken by the launcher just before it started us.
  ShownProbe(QWidget* window, long long launchNs) : launchNs_(launchNs) {
    window->windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && !done_) {
      done_ = true;
      // The first paint runs inside this expose; report right after it.
      QTimer::singleShot(0, this, [this] { report(); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void report() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    std::printf("shown_ms %.3f rss_kb %ld\n", double(nowNs - launchNs_) / 1e6, residentKb());
    std::fflush(stdout);
    // Where the resident memory lies, mapping by mapping, at this same moment.
    if (const char* dump = std::getenv("SLB_SMAPS_DUMP")) {
      QFile in(QStringLiteral("/proc/self/smaps"));
      QFile out(QString::fromLocal8Bit(dump));
      if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) out.write(in.readAll());
    }
    QCoreApplication::quit();
  }

  static long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("VmRSS:")) return std::atol(line.mid(6).trimmed().constData());
    }
    return -1;
  }

  long long launchNs_;
  bool done_ = false;
};

inline long long launchStamp(int argc, char** argv) { return argc > 1 ? std::atoll(argv[1]) : 0; }
