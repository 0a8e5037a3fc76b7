// Reads the log on a thread of its own, so the window keeps answering while a long log loads; then
// the answer store beside it, matched to the log's papers.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

#include "kept_match.h"
#include "log_reader.h"

class LogLoader : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~LogLoader() override;  // stops a load still running and waits for it

  // Starts reading path; a load still running is stopped and its result never arrives.
  void load(const QString& path);
  [[nodiscard]] bool busy() const { return busy_; }

 signals:
  void progress(qint64 done, qint64 total);
  void loaded(const QString& path, std::shared_ptr<const LogContents> log,
              std::shared_ptr<const KeptDetails> kept);

 private:
  void stop();

  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  quint64 generation_ = 0;
  bool busy_ = false;
};
