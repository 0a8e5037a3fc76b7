#include "family_loader.h"

#include <QMetaObject>
#include <exception>

namespace {

const QString kCountFailed = QStringLiteral("统计不出来");

// Nothing thrown may leave the thread: a child whose records break the count says so in its row.
FamilyFigures countChild(const Child& child, std::chrono::system_clock::time_point now,
                         const std::atomic<bool>* cancel) {
  try {
    return familyFigures(readChildRecords(child, cancel), now);
  } catch (const std::exception&) {
    FamilyFigures f;
    f.problem = kCountFailed;
    return f;
  }
}

}  // namespace

FamilyLoader::~FamilyLoader() {
  if (cancel_) cancel_->store(true);
  if (thread_.joinable()) thread_.join();  // the log reader looks at the flag after every megabyte
}

void FamilyLoader::load(std::vector<Child> children, std::chrono::system_clock::time_point now) {
  ++generation_;  // whatever the count before still posts is stale from here on
  busy_ = true;
  Request request{std::move(children), now};
  if (thread_.joinable()) {
    cancel_->store(true);
    next_ = std::move(request);  // started by ended(), once that thread is done
    return;
  }
  start(std::move(request));
}

void FamilyLoader::stop() {
  ++generation_;
  busy_ = false;
  next_.reset();
  if (cancel_) cancel_->store(true);  // the thread is joined once it says it has ended
}

void FamilyLoader::start(Request request) {
  const quint64 generation = generation_;
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  // Results come back as events to this object, so they are shown on the window's thread; the
  // destructor joins the thread, and events still queued for this object go with it.
  thread_ = std::thread([this, request = std::move(request), generation, cancel = cancel_] {
    for (std::size_t row = 0; row < request.children.size() && !cancel->load(); ++row) {
      FamilyFigures figures = countChild(request.children[row], request.now, cancel.get());
      if (cancel->load()) break;
      QMetaObject::invokeMethod(
          this,
          [this, generation, row, figures = std::move(figures)] {
            if (generation == generation_) emit counted(row, figures);
          },
          Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(
        this, [this, generation] { ended(generation); }, Qt::QueuedConnection);
  });
}

void FamilyLoader::ended(quint64 generation) {
  thread_.join();  // it has nothing left to do but return
  if (next_) {
    Request request = std::move(*next_);
    next_.reset();
    start(std::move(request));
  } else if (generation == generation_) {
    busy_ = false;
    emit finished();
  }
}
