// The answer store 答题记录.sqlite beside 题目.txt: every handed-in paper with every typed answer.
// Plain C++ over SQLite; this file's implementation is the only code that opens the database.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kept_answers.h"
#include "set_aside.h"

// Why a paper could not be kept, in one Chinese clause without a full stop, for the friendly box
// to finish, e.g. "答题记录.sqlite 不是算灵宝的答题记录，程序不会改动它" or "磁盘已满".
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The store of a log (题目.txt) or of the folder holding it: 答题记录.sqlite beside it.
[[nodiscard]] std::filesystem::path answerStoreBeside(const std::filesystem::path& logOrFolder);

class AnswerStore {
 public:
  // Nothing is opened here: the file is opened (and created if absent) at the first keep().
  explicit AnswerStore(std::filesystem::path file = defaultPath());
  ~AnswerStore();
  AnswerStore(const AnswerStore&) = delete;
  AnswerStore& operator=(const AnswerStore&) = delete;

  [[nodiscard]] static std::filesystem::path defaultPath();  // 答题记录.sqlite, working directory
  [[nodiscard]] const std::filesystem::path& file() const;

  // Keeps one paper whole, in one transaction, and returns its number; throws StoreError.
  // A file that is not ours or is newer than we understand is left exactly as it is. The file
  // stays open between hand-ins; a store deleted meanwhile is made anew.
  std::int64_t keep(const KeptPaper& paper);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

enum class StoreProblem { kNone, kNoStore, kNotOurs, kNewer, kUnreadable };

struct StoreContents {
  std::vector<KeptPaper> papers;  // in the order they were kept
  StoreProblem problem = StoreProblem::kNone;
  std::string message;  // a Chinese sentence when problem is not kNone
  // A Chinese sentence when the papers were read but some may be missing (a -wal that could not
  // be read); the papers read are still good.
  std::string notice;
  std::int64_t papersUpTo = 0;  // read after a paper id: how many papers the store holds up to it
  // read after a paper id: that paper's times of 出题 and 交卷 as kept, both 0 when it is gone,
  // so a reader can tell it is still the paper it read before
  std::int64_t afterDrawnAtMs = 0;
  std::int64_t afterHandedInAtMs = 0;
  // The papers the parent set aside, apart from `papers`, and the marks that set them aside (read
  // from the folder even without a store).
  std::vector<KeptPaper> setAside{};
  SetAsideMarks marks{};
};

// Reads the whole store read-only, never creating or changing the file; safe while a window
// writes it. afterId: only the papers kept after that one (ids only grow). The papers set aside
// in 不算的试卷.txt beside it are not among `papers`, so nothing that reads it counts them.
[[nodiscard]] StoreContents readAnswerStore(const std::filesystem::path& file,
                                            std::int64_t afterId = 0);

// The class sender's queue: the papers kept from `sinceMs` (交卷, ms since 1970) on that the class
// named `classKey` has not acknowledged, oldest first, each with its own id made at keep. A paper
// set aside (不算这张) is not among them. No store yet: none. Throws StoreError.
struct QueuedPaper {
  std::string uid;
  KeptPaper paper;
};
[[nodiscard]] std::vector<QueuedPaper> unsentPapers(const std::filesystem::path& file,
                                                    const std::string& classKey,
                                                    std::int64_t sinceMs);

// The class has committed the paper: it leaves the queue. Throws StoreError.
void markSent(const std::filesystem::path& file, const std::string& classKey,
              const std::string& paperUid, std::int64_t sentAtMs);
