#include "log_loader.h"

#include <QFile>
#include <QMetaObject>
#include <cerrno>
#include <new>

LogLoader::~LogLoader() { stop(); }

void LogLoader::stop() {
  if (cancel_) cancel_->store(true);
  if (thread_.joinable()) thread_.join();  // the reader looks at the flag after every megabyte
  cancel_.reset();
}

void LogLoader::load(const QString& path) {
  stop();
  const quint64 generation = ++generation_;
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  busy_ = true;
  // Results come back as events to this object; a later load's generation makes them stale.
  thread_ = std::thread([this, path, generation, cancel = cancel_] {
    LogReadOptions options;
    options.cancel = cancel.get();
    options.progress = [this, generation](std::uint64_t done, std::uint64_t total) {
      QMetaObject::invokeMethod(
          this,
          [this, generation, done, total] {
            if (generation == generation_) emit progress(qint64(done), qint64(total));
          },
          Qt::QueuedConnection);
    };
    std::shared_ptr<LogContents> log;
    try {
      log = std::make_shared<LogContents>(
          readExerciseLog(std::filesystem::path(QFile::encodeName(path).toStdString()), options));
    } catch (const std::bad_alloc&) {
      // A file too large for memory: said like any other file that cannot be read.
      log = std::make_shared<LogContents>();
      log->problem = LogProblem::kReadError;
      log->errorCode = ENOMEM;
    }
    if (cancel->load()) return;
    // Read after the log, so every paper the store holds has its block in the log just read.
    std::shared_ptr<const KeptDetails> kept;
    try {
      kept = std::make_shared<const KeptDetails>(keptDetails(
          *log, readAnswerStore(QFile::encodeName(answerStoreBeside(path)).toStdString())));
    } catch (const std::bad_alloc&) {
      kept = std::make_shared<const KeptDetails>();
    }
    if (cancel->load()) return;
    QMetaObject::invokeMethod(
        this,
        [this, generation, path, log = std::shared_ptr<const LogContents>(log), kept] {
          if (generation != generation_) return;
          busy_ = false;
          emit loaded(path, log, kept);
        },
        Qt::QueuedConnection);
  });
}
