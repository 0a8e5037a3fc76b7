// The log the window shows, and the answer store beside it: read in the background when opened,
// read again whenever 算灵宝 changes them, the paper selected before a read found again after it.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "kept_match.h"
#include "log_reader.h"

class LiveReload;
class LogLoader;

class LogSource : public QObject {
  Q_OBJECT

 public:
  static constexpr int kProgressSteps = 1000;

  // selectedPaper: the paper selected now (-1: none), asked before each read again.
  explicit LogSource(std::function<int()> selectedPaper, QObject* parent = nullptr);

  // Reads the file (in the background) and watches it from then on.
  void open(const QString& path);
  [[nodiscard]] const QString& path() const { return path_; }
  [[nodiscard]] bool loading() const;
  // Reads the file shown again now (its marks changed here), the selected paper found again.
  void readAgain();

  // After a read again: where the paper selected before it is now, or -1.
  [[nodiscard]] int paperToSelectAgain(const LogContents& log) const;

 signals:
  void progress(int steps);  // of kProgressSteps
  void slow();               // still reading after a moment: time to show the progress
  void finished();           // a read is over, whether or not it is the file shown
  void loaded(std::shared_ptr<const LogContents> log, std::shared_ptr<const KeptDetails> kept);

 private:
  void startRead();

  std::function<int()> selectedPaper_;
  QString path_;
  std::shared_ptr<const LogContents> shown_;  // the last read handed out
  LogLoader* loader_;
  LiveReload* reload_;
  QTimer progressDelay_;
};
