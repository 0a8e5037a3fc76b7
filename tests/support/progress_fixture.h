// The real progress book window for a test: its log and answer store in a temporary folder, the
// printers, save-file answers, review program and clock the test chooses, the user's settings out
// of reach, its controls found by their object names. Every window test of the progress book
// starts here; a test that needs more adds an option.
#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <functional>
#include <memory>

#include "file_bytes.h"
#include "hand_in.h"
#include "progress_window.h"
#include "recording_device.h"
#include "settings_folder.h"

// What a window test chooses; each left empty is the fixture's stand-in or the program's own.
struct ProgressOptions {
  QString log{};  // the file to open, else 题目.txt in the fixture's folder
  // Each print job's device, else a recording device whose lines the fixture keeps.
  std::function<std::unique_ptr<LineDevice>()> printers{};
  bool printDialog = false;  // Qt's print dialog, as the program prints
  QString reviewProgram{};   // 算灵宝 for "练习错题", else the one the program finds
  std::function<std::chrono::system_clock::time_point()> now{};  // else the system clock
  std::function<QString(QWidget*)> askClassLine{};  // 加入班级…'s line, else its dialog
};

class ProgressFixture {
 public:
  ProgressFixture() {
    keepTestSettings();
    // The names the program gives itself, so its settings are found where it keeps them.
    QCoreApplication::setOrganizationName(QStringLiteral("suanlingbao"));
    QCoreApplication::setApplicationName(QStringLiteral("suanlingbao-progress"));
    QVERIFY(folder_.isValid());
  }

  [[nodiscard]] QString path(const QString& name) const { return folder_.filePath(name); }
  [[nodiscard]] QString folder() const { return folder_.path(); }
  [[nodiscard]] QString logPath() const { return path(QStringLiteral("题目.txt")); }
  [[nodiscard]] QString storePath() const { return path(QStringLiteral("答题记录.sqlite")); }

  // The log as 算灵宝 writes it: GBK, CR LF.
  void writeLog(const QString& text, QIODevice::OpenMode mode = QIODevice::WriteOnly) const {
    QFile f(logPath());
    QVERIFY2(f.open(mode), qPrintable(f.errorString()));
    f.write(gbk(text));
  }

  // Papers handed in to the fixture's folder, into its log and its answer store.
  void handIn(const std::vector<KeptPaper>& papers) const { ::handIn(folder(), papers); }

  // The window on the log, shown, once its first read is on screen; false when it never came.
  [[nodiscard]] bool open(ProgressOptions options = {}) {
    ProgressHooks hooks;
    if (!options.printDialog) {
      hooks.printers = options.printers ? std::move(options.printers) : recordingPrinters();
    }
    hooks.saveFileName = [this](QWidget*, const QString& suggested, const QString&) {
      suggestedNames << suggested;
      return saveAs;
    };
    hooks.reviewProgram = options.reviewProgram;
    hooks.now = std::move(options.now);
    hooks.askClassLine = std::move(options.askClassLine);
    window_ = std::make_unique<ProgressWindow>(std::move(hooks));
    QSignalSpy shown(window_.get(), &ProgressWindow::logShown);
    window_->openLog(options.log.isEmpty() ? logPath() : options.log);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) return false;
    return !shown.isEmpty() || shown.wait(10000);
  }

  [[nodiscard]] ProgressWindow& window() const { return *window_; }
  ProgressWindow* operator->() const { return window_.get(); }

  template <typename T = QWidget>
  [[nodiscard]] T* control(const QString& name) const {
    T* w = window_->findChild<T*>(name);
    if (w == nullptr) qFatal("no control %s", qPrintable(name));
    return w;
  }
  void press(const QString& button) const { QTest::mouseClick(control(button), Qt::LeftButton); }

  // What the recording printers were given, one entry per job opened (whether or not it was
  // closed), and whether they fail to open as a missing printer does.
  QList<Printout> printed;
  bool printerMissing = false;
  QString saveAs;              // what the save dialog answers; empty: cancelled
  QStringList suggestedNames;  // what the save dialog was given to start with, in turn

 private:
  [[nodiscard]] std::function<std::unique_ptr<LineDevice>()> recordingPrinters() {
    // The window drops its device after the job; each one hands what it recorded to the fixture.
    return [this]() -> std::unique_ptr<LineDevice> {
      struct Keeper : RecordingDevice {
        ProgressFixture* fixture = nullptr;
        bool kept = false;
        void close() override {
          RecordingDevice::close();
          keep();
        }
        ~Keeper() override {
          if (!printed().events.isEmpty()) keep();  // a job dropped before its close
        }
        void keep() {
          if (!kept) fixture->printed << printed();
          kept = true;
        }
      };
      auto keeper = std::make_unique<Keeper>();
      keeper->fixture = this;
      keeper->failOpen = printerMissing;
      return keeper;
    };
  }

  QTemporaryDir folder_;
  std::unique_ptr<ProgressWindow> window_;  // last: gone before what its hooks point to
};

// Noon of the day `daysAgo` before today, local time.
inline std::chrono::system_clock::time_point noon(int daysAgo) {
  const QDateTime t(QDate::currentDate().addDays(-daysAgo), QTime(12, 0));
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(t.toMSecsSinceEpoch()));
}
