#include "class_sender.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>
#include <thread>

#include "answer_store.h"
#include "class_error.h"
#include "class_link.h"
#include "class_names.h"
#include "class_papers.h"
#include "class_server.h"

namespace classroom {
namespace {

constexpr const char* kSentAll = "已送到班级";
constexpr const char* kLeftPrefix = "还有 ";
constexpr const char* kLeftMiddle = " 张试卷没送到班级（";
constexpr const char* kLeftSuffix = "）";
constexpr const char* kNotReached = "连不上服务器";
constexpr const char* kRefused = "登录被拒绝";
constexpr const char* kServerFailed = "服务器出错";
constexpr const char* kStoreFailed = "读不出答题记录";
constexpr const char* kLinkBroken = "班级.ini 读不出来";

// A server that does not answer at all is given up on within seconds, and a send stuck on a
// dropped network ends by the keepalives or the statement timeout; the papers wait for the next.
// The commit waits for the server's disk even where the server would not: the mark that follows
// it must never name a paper a server crash can still lose.
constexpr const char* kPatience =
    " connect_timeout=10 keepalives=1 keepalives_idle=10 keepalives_interval=5 keepalives_count=3"
    " options='-c statement_timeout=30000 -c synchronous_commit=on'";
constexpr auto kEveryMinute = std::chrono::minutes(1);

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string reasonOf(const std::exception& error) {
  if (dynamic_cast<const pqxx::broken_connection*>(&error) != nullptr) {
    const std::string what = error.what();
    const bool refused = what.find("authentication failed") != std::string::npos ||
                         what.find("no password supplied") != std::string::npos ||
                         what.find("does not exist") != std::string::npos ||
                         what.find("not permitted") != std::string::npos;
    return refused ? kRefused : kNotReached;
  }
  if (dynamic_cast<const StoreError*>(&error) != nullptr) return kStoreFailed;
  if (dynamic_cast<const ClassError*>(&error) != nullptr) return error.what();
  return kServerFailed;
}

}  // namespace

SendResult sendUnsent(const std::filesystem::path& folder) {
  SendResult result;
  std::optional<ClassLink> link;
  try {
    link = readClassLink(folder);
  } catch (const ClassError&) {
    result.joined = true;
    result.reason = kLinkBroken;
    return result;
  }
  if (!link) return result;
  result.joined = true;
  const std::filesystem::path store = answerStoreBeside(folder);
  std::vector<QueuedPaper> queue;
  try {
    queue = unsentPapers(store, link->classKey, link->joinedAtMs);
  } catch (const StoreError&) {
    result.reason = kStoreFailed;
    return result;
  }
  result.left = static_cast<int>(queue.size());
  if (queue.empty()) return result;
  try {
    pqxx::connection pupil(withSafeSsl(link->conninfo) + kPatience);
    for (const QueuedPaper& q : queue) {
      (void)sendPaper(pupil, q.uid, q.paper);
      // Only now, after the server's commit: a crash before this line sends it again, and the
      // server keeps it once.
      markSent(store, link->classKey, q.uid, nowMs());
      ++result.sent;
      --result.left;
    }
  } catch (const std::exception& e) {
    result.reason = reasonOf(e);
  }
  return result;
}

std::string statusLine(const SendResult& result) {
  if (!result.joined) return {};
  if (result.left == 0 && result.reason.empty()) return kSentAll;
  if (result.left == 0) return result.reason;
  return kLeftPrefix + std::to_string(result.left) + kLeftMiddle +
         (result.reason.empty() ? kNotReached : result.reason) + kLeftSuffix;
}

// Shared with the thread, which may outlive the sender by one pass when the network is slow.
struct ClassSender::State {
  std::filesystem::path folder;
  std::mutex mutex;
  std::condition_variable wakeUp;
  bool woken = true;  // the first pass at start
  bool stopped = false;
  std::function<void(const SendResult&)> done;
};

ClassSender::ClassSender(std::filesystem::path folder, std::function<void(const SendResult&)> done)
    : state_(std::make_shared<State>()) {
  state_->folder = std::move(folder);
  state_->done = std::move(done);
  std::thread([state = state_] {
    std::unique_lock lock(state->mutex);
    while (!state->stopped) {
      state->wakeUp.wait_for(lock, kEveryMinute, [&] { return state->woken || state->stopped; });
      if (state->stopped) break;
      state->woken = false;
      lock.unlock();
      SendResult result;
      try {
        result = sendUnsent(state->folder);
      } catch (const std::exception& e) {
        result.joined = true;
        result.reason = reasonOf(e);
      }
      lock.lock();
      if (!state->stopped && result.joined && state->done) state->done(result);
    }
  }).detach();
}

ClassSender::~ClassSender() {
  std::lock_guard lock(state_->mutex);
  state_->stopped = true;
  state_->done = nullptr;
  state_->wakeUp.notify_all();
}

void ClassSender::wake() {
  std::lock_guard lock(state_->mutex);
  state_->woken = true;
  state_->wakeUp.notify_all();
}

}  // namespace classroom
