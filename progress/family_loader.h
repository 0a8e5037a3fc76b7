// Counts the 全家 tab's figures on a thread of its own, one child after another, so a click on the
// tab never waits for every child's log and answers to be read.
#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "children_list.h"
#include "family_figures.h"

class FamilyLoader : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~FamilyLoader() override;  // stops a count still running and waits for it

  // Counts these children's figures at `now`. A count still running is stopped and nothing more
  // of it arrives; this one starts as soon as it has stopped, without waiting here.
  void load(std::vector<Child> children, std::chrono::system_clock::time_point now);
  // Stops a count still running; nothing more of it arrives.
  void stop();
  [[nodiscard]] bool busy() const { return busy_; }

 signals:
  void counted(std::size_t row, const FamilyFigures& figures);  // of the last load asked
  void finished();  // every row of the last load asked has arrived

 private:
  struct Request {
    std::vector<Child> children;
    std::chrono::system_clock::time_point now;
  };
  void start(Request request);
  void ended(quint64 generation);  // the thread has posted its last result

  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::optional<Request> next_;  // asked while a stopped count was winding down
  quint64 generation_ = 0;
  bool busy_ = false;
};
