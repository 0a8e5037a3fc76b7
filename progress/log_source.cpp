/*
 * Joins the background loader to the file watch. Opening a file and a settled change both end in
 * startRead, and the loader's answer comes back as a signal that is passed on only if it is for
 * the current path. Before a repeated read the selected paper is noted against the log still
 * shown, because its index may mean another paper afterwards.
 */
#include "log_source.h"

#include <QFileInfo>

#include "live_reload.h"
#include "log_file.h"
#include "log_loader.h"

namespace {
constexpr int kProgressDelayMs = 200;  // loads quicker than this show no progress bar
}  // namespace

LogSource::LogSource(std::function<int()> selectedPaper, QObject* parent)
    : QObject(parent),
      selectedPaper_(std::move(selectedPaper)),
      loader_(new LogLoader(this)),
      reload_(new LiveReload(this)) {
  progressDelay_.setSingleShot(true);
  progressDelay_.setInterval(kProgressDelayMs);
  connect(loader_, &LogLoader::progress, this, [this](qint64 done, qint64 total) {
    // Multiplied before dividing, in 64 bits: 3 MB of 12 MB gives 250 steps, where dividing first
    // would give 0.
    emit progress(total > 0 ? static_cast<int>(done * kProgressSteps / total) : 0);
  });
  connect(loader_, &LogLoader::loaded, this,
          [this](const QString& path, std::shared_ptr<const LogContents> log,
                 std::shared_ptr<const KeptDetails> kept) {
            progressDelay_.stop();
            emit finished();
            if (path != path_) return;
            if (log->problem == LogProblem::kNone) rememberLogFile(path_);
            // Kept before log is moved into the signal; the other order would leave shown_ null.
            shown_ = log;
            emit loaded(std::move(log), std::move(kept));
          });
  connect(&progressDelay_, &QTimer::timeout, this, [this] {
    if (loader_->busy()) emit slow();
  });
  connect(reload_, &LiveReload::settled, this, [this] {
    if (shown_) reload_->rememberSelection(*shown_, selectedPaper_());
    startRead();
  });
}

void LogSource::open(const QString& path) {
  path_ = QFileInfo(path).absoluteFilePath();
  // The watch records the file's state before the read starts, so a change made during the read
  // still differs from it and leads to another read.
  reload_->watch(path_);
  startRead();
}

void LogSource::startRead() {
  emit progress(0);
  loader_->load(path_);
  progressDelay_.start();
}

bool LogSource::loading() const { return loader_->busy(); }

void LogSource::readAgain() {
  if (path_.isEmpty()) return;
  if (shown_) reload_->rememberSelection(*shown_, selectedPaper_());
  reload_->readingNow();
  startRead();
}

int LogSource::paperToSelectAgain(const LogContents& log) const {
  return reload_->rememberedPaper(log);
}
