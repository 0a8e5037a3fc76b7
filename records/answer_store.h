// The answer store 答题记录.sqlite beside 题目.txt: every handed-in paper with every typed answer.
// Plain C++ over SQLite; this file's implementation is the only code that opens the database.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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

// A paper printed for the child to work on paper, kept as printed so its marks can come back.
struct PrintedQuestion {
  std::string question;  // as printed, e.g. "7×8＝"
  std::string answer;    // the right answer text
};
struct PrintedPaper {
  std::int64_t id = 0;
  std::string code;   // "纸-7K2Q", printed in its heading; given when it is kept
  std::string title;  // what it was printed as, e.g. "第3张 · 2027-01-05" or "错题复习"
  std::int64_t printedAtMs = 0;  // system clock, ms since 1970-01-01 UTC
  std::vector<PrintedQuestion> questions;
  std::int64_t enteredPaper = 0;  // the kept paper of its marks; 0: not entered yet
  std::int64_t enteredAtMs = 0;
};

// What a parent marks on a printed paper: the questions the child got wrong, what the child
// wrote for some of them, the minutes it took when known.
struct PaperMarks {
  std::vector<int> wrong;                // positions from 1
  std::map<int, std::string> written{};  // by position; a right one's is its answer
  std::optional<int> minutes{};
};

// The codes' letters: no 0, O, 1 or I, which a hand copying a code confuses.
inline constexpr std::string_view kPaperCodeLetters = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr std::string_view kPaperCodePrefix = "纸-";
// "纸-7k2q", " 7K2Q " or "7K2Q" as the code it means, "纸-7K2Q"; nothing when it is none.
[[nodiscard]] std::optional<std::string> normalPaperCode(std::string_view typed);

// The paper the marks make: one of type 纸上 (PaperMode::kOnPaper), without key times, handed in
// at enteredAtMs. Throws std::invalid_argument for a position not on the paper.
[[nodiscard]] KeptPaper markedPaper(const PrintedPaper& printed, const PaperMarks& marks,
                                    std::int64_t enteredAtMs);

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

  // Keeps printed papers in one transaction, giving each its id and a code no paper of the
  // store has yet; throws StoreError.
  void keepPrinted(std::vector<PrintedPaper>& papers);
  // The marks of a printed paper, kept as a paper of type 纸上; returns the paper's number.
  // Throws StoreError for a code the store does not know and for a paper entered already (naming
  // the day), and std::invalid_argument for marks that do not fit it.
  std::int64_t enterMarks(const std::string& code, const PaperMarks& marks,
                          std::int64_t enteredAtMs);
  // An entered paper's marks replaced (its day stays), or taken out again.
  std::int64_t correctMarks(const std::string& code, const PaperMarks& marks);
  void withdrawMarks(const std::string& code);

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
  std::vector<PrintedPaper> printed{};  // in the order they were printed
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
