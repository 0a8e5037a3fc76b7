// Sends a joined child's unsent papers from the local store to the class: one connection of its
// own, on a thread of its own, so no press of the window ever waits for the network.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace classroom {

struct SendResult {
  bool joined = false;  // the folder has a 班级.ini
  int sent = 0;         // papers the server committed now
  int left = 0;         // papers still waiting
  std::string reason;   // why some are left, a short Chinese phrase; empty when none are
};

// One pass, on the caller's thread: every paper not yet acknowledged is sent, each in its own
// server transaction, and marked sent in the store only after the server's commit.
[[nodiscard]] SendResult sendUnsent(const std::filesystem::path& folder);

// The progress book's one line: 已送到班级, 还有 3 张试卷没送到班级（连不上服务器）, or empty when
// the folder joined no class.
[[nodiscard]] std::string statusLine(const SendResult& result);

class ClassSender {
 public:
  // Starts the thread: a pass now, after every wake(), and every minute. `done` is called on the
  // sender's thread after each pass of a joined folder (never after the sender is gone).
  explicit ClassSender(std::filesystem::path folder,
                       std::function<void(const SendResult&)> done = {});
  ~ClassSender();  // never waits for the network: a pass under way finishes on its own
  ClassSender(const ClassSender&) = delete;
  ClassSender& operator=(const ClassSender&) = delete;

  void wake();  // a hand-in was kept: send it now

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace classroom
