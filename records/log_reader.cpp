#include "log_reader.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>

#include "exercise_log.h"
#include "question_eval.h"

namespace {

// How the signs are kept in LogContents::compactQuestions: one byte each, 1 + their index in
// kSigns.
constexpr char kFirstCompactSign = '\x01';
// A line of a question form (□＋5＝12, 3＋4○8, （12－5）×3＝) is kept as this byte and the
// question's UTF-8 text as the log shows it. No sign byte and no byte of UTF-8 is this one.
constexpr char kFormLine = '\x06';
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

constexpr std::size_t kChunk = 1 << 20;
// Longer than any line the program writes by far: garbage without line ends is dropped as it
// comes instead of being gathered into one huge line.
constexpr std::size_t kLongestLine = 64 * 1024;
// A huge file is mostly not a log: its questions get room as they come.
constexpr std::uint64_t kMostReserved = std::uint64_t{256} << 20;

// A line is recognised on its bytes, so no line has to be decoded: GBK's second bytes are never a
// line end or an ASCII digit's neighbour that could shift a match, and every unrecognised line is
// skipped anyway. The GBK words come from the writer's own conversion. These few texts always
// convert; should iconv itself be missing, no line is recognised and every line is skipped.
const LogWords& gbkWords() {
  static const LogWords words = convertedLogWords([](std::string_view utf8) {
    try {
      return toGbk(utf8);
    } catch (const FileError&) {
      return std::string();
    }
  });
  return words;
}

struct QuestionShape {
  std::uint8_t steps = 0;
  std::uint8_t signs = 0;
};

// A question line, appended to out in its compact form.
std::optional<QuestionShape> readQuestionLine(std::string_view text, const LogWords& w,
                                              std::string& out) {
  const auto question = parseLogQuestion(text, w);
  if (!question) return std::nullopt;
  QuestionShape shape;
  shape.steps = question->steps;
  for (std::uint8_t i = 0; i < question->steps; ++i) {
    out += question->operands[i];
    out += static_cast<char>(kFirstCompactSign + question->signs[i]);
    shape.signs |= logSignBit(question->signs[i]);
  }
  out += question->operands[question->steps];
  out += '\n';
  return shape;
}

// The signs of a form question's operators, as the generator read them back from its text.
QuestionShape shapeOf(const Question& q) {
  QuestionShape shape;
  for (const OperatorSign* op : {&q.op1, &q.op2, &q.op3}) {
    if (op->empty()) continue;
    for (std::size_t i = 0; i < kSigns.size(); ++i) {
      if (*op != kSigns[i]) continue;
      ++shape.steps;
      shape.signs |= logSignBit(i);
    }
  }
  return shape;
}

// A line the plain grammar does not take, as the generator reads it: a question of a form. Only
// the generator knows the forms' texts, so the line is decoded and handed to it whole.
std::optional<QuestionShape> readFormLine(std::string_view text, bool utf8, std::string& out) {
  std::optional<std::string> decoded = utf8 ? std::string(text) : fromGbk(text);
  if (!decoded || decoded->empty()) return std::nullopt;
  const std::optional<Question> question = questionFromText(*decoded);
  if (!question) return std::nullopt;
  out += kFormLine;
  out += *decoded;
  out += '\n';
  return shapeOf(*question);
}

// The blocks as a small machine fed one line at a time.
class Parser {
 public:
  Parser(LogContents& log, const LogWords& words) : log_(log), w_(words) {}

  void line(std::string_view text) {
    ++log_.lines;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    handle(text);
  }

  void finish() {
    if (state_ == State::kScore) closeHandIn();
    state_ = State::kBetween;
  }

  // A line too long to be anything the program writes.
  void overlong() {
    ++log_.lines;
    handle("\x01");
  }

 private:
  enum class State { kBetween, kPaper, kScore, kTime };

  void handle(std::string_view text) {
    switch (state_) {
      case State::kPaper:
        if (text.empty()) {
          log_.papers.back().complete = true;
          state_ = State::kBetween;
          return;
        }
        if (auto shape = readQuestionLine(text, w_, log_.compactQuestions)) {
          addQuestion(*shape);
          return;
        }
        // A paper cut short by the next block; any other line is skipped inside the paper.
        if (startsBlock(text)) return;
        if (auto shape = readFormLine(text, log_.utf8, log_.compactQuestions)) {
          addQuestion(*shape);
          return;
        }
        ++log_.skippedLines;
        return;
      case State::kScore:
        if (const auto time = parseLogTimeUsed(text, w_)) {
          handIn_.minutes = time->minutes;
          handIn_.seconds = time->seconds;
          closeHandIn();
          state_ = State::kTime;
          return;
        }
        closeHandIn();  // cut short: kept without its time
        state_ = State::kBetween;
        handle(text);
        return;
      case State::kTime:
        state_ = State::kBetween;
        if (text.empty()) return;
        handle(text);  // cut short: the line belongs to what follows
        return;
      case State::kBetween:
        if (text.empty()) return;  // a blank line between blocks carries nothing
        if (!startsBlock(text)) ++log_.skippedLines;
        return;
    }
  }

  void addQuestion(const QuestionShape& shape) {
    LogPaper& paper = log_.papers.back();
    paper.questionCount++;
    paper.steps = std::max(paper.steps, shape.steps);
    paper.signs |= shape.signs;
    paper.textSize = static_cast<std::uint32_t>(log_.compactQuestions.size() - paper.textOffset);
  }

  // A date line or a score line opens a block wherever it stands.
  bool startsBlock(std::string_view text) {
    if (const auto when = parseLogDate(text, w_)) {
      LogPaper paper;
      paper.when = *when;
      paper.line = log_.lines;
      paper.textOffset = log_.compactQuestions.size();
      log_.papers.push_back(std::move(paper));
      state_ = State::kPaper;
      return true;
    }
    if (const auto score = parseLogScore(text, w_)) {
      handIn_ = LogHandIn{};
      handIn_.score = *score;
      state_ = State::kScore;
      return true;
    }
    return false;
  }

  // A hand-in without a paper before it counts as skipped lines.
  void closeHandIn() {
    if (log_.papers.empty()) {
      log_.skippedLines += handIn_.hasTime() ? 2 : 1;
      return;
    }
    handIn_.papersBefore = log_.papers.size();
    log_.handIns.push_back(handIn_);
  }

  LogContents& log_;
  const LogWords& w_;
  State state_ = State::kBetween;
  LogHandIn handIn_;
};

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    if (n == 0) return false;
    if (i + n > text.size()) return true;  // cut at the end of the piece
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A UTF-8 log (an editor's "save as") is told apart from GBK by its first piece: GBK Chinese is
// never valid UTF-8.
bool looksUtf8(std::string_view head) {
  if (head.starts_with(kUtf8Bom)) return true;
  const bool ascii = std::all_of(head.begin(), head.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return !ascii && validUtf8(head);
}

LogProblem problemOf(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return LogProblem::kNotFound;
    case EACCES:
    case EPERM:
      return LogProblem::kNoPermission;
    case EISDIR:
      return LogProblem::kFolder;
    default:
      return LogProblem::kReadError;
  }
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The size of the file's whole blocks. A writer appends a block under an exclusive lock, so under
// a shared one the file ends after a whole block; what lies before that end never changes, so the
// lock is let go at once and no writer waits on a long read. A lock held past the writers' own
// wait is not one of ours at work: the file is then taken as it stands.
std::uint64_t wholeBlocksSize(int fd, std::uint64_t sizeNow, const std::atomic<bool>* cancel) {
  const auto deadline = std::chrono::steady_clock::now() + kLogLockWait;
  for (;;) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    // A file system without locks has no writer to wait for either.
    if (errno != EWOULDBLOCK) return sizeNow;
    if ((cancel != nullptr && cancel->load(std::memory_order_relaxed)) ||
        std::chrono::steady_clock::now() >= deadline) {
      return sizeNow;
    }
    std::this_thread::sleep_for(kLogLockPoll);
  }
  struct stat st {};
  const bool known = fstat(fd, &st) == 0;
  flock(fd, LOCK_UN);
  return known ? static_cast<std::uint64_t>(st.st_size) : sizeNow;
}

// Far more papers than windows could have open at once in one folder.
constexpr std::size_t kLookBack = 64;
// Seconds: date lines and the clock both drop the fraction, and the clock starts after the draw.
constexpr std::int64_t kClockSlack = 3;

// A score the paper's question count can give: right answers times 100 / count, as logged
// with two decimals.
bool scoreFits(double score, std::uint32_t count) {
  if (count == 0) return score == 0;
  const double step = 100.0 / count;
  const double right = std::round(score / step);
  return right >= 0 && right <= count && std::abs(right * step - score) < 0.0051;
}

bool sameHandIn(const LogHandIn& a, const LogHandIn& b) {
  return a.score == b.score && a.minutes == b.minutes && a.seconds == b.seconds;
}

// Whether h's score and time fit a paper before it.
class HandInFit {
 public:
  HandInFit(const LogContents& log, const LogHandIn& h) : log_(log), h_(h) {
    const auto before = static_cast<std::size_t>(h.papersBefore);
    // The hand-in was written after the block before it and before the one after it. The clock
    // counts ticks, which fall behind the wall clock on a long paper (or a machine put to sleep),
    // so the time used only ever says too little: the lower bound gets room for it.
    notBefore_ = log.papers[before - 1].when.wallSeconds() - kClockSlack - h.totalSeconds() / 16;
    if (before < log.papers.size()) notAfter_ = log.papers[before].when.wallSeconds() + kClockSlack;
  }

  [[nodiscard]] bool fits(std::size_t paper) const {
    const LogPaper& p = log_.papers[paper];
    if (!scoreFits(h_.score, p.questionCount)) return false;
    if (!h_.hasTime()) return true;
    const std::int64_t at = p.when.wallSeconds() + h_.totalSeconds();
    return at >= notBefore_ && at <= notAfter_;
  }

 private:
  const LogContents& log_;
  const LogHandIn& h_;
  std::int64_t notBefore_ = 0;
  std::int64_t notAfter_ = std::numeric_limits<std::int64_t>::max();
};

}  // namespace

void pairHandIns(LogContents& log, const std::vector<int>& known) {
  auto knownOf = [&](std::size_t i) {
    return i < known.size() && known[i] >= 0 && std::size_t(known[i]) < log.papers.size() ? known[i]
                                                                                          : -1;
  };
  for (LogPaper& paper : log.papers) paper.handIns.clear();
  // A paper the store pairs with a hand-in is not offered to the others.
  std::vector<bool> handedIn(log.papers.size(), false);
  for (std::size_t i = 0; i < log.handIns.size(); ++i)
    if (const int p = knownOf(i); p >= 0) handedIn[static_cast<std::size_t>(p)] = true;

  std::vector<std::size_t> paperOf(log.handIns.size());
  for (std::size_t i = 0; i < log.handIns.size(); ++i) {
    const LogHandIn& h = log.handIns[i];
    std::size_t chosen = static_cast<std::size_t>(h.papersBefore) - 1;
    if (const int p = knownOf(i); p >= 0) {
      chosen = static_cast<std::size_t>(p);
    } else {
      const HandInFit fit(log, h);
      const bool repeats = i > 0 && log.handIns[i - 1].papersBefore == h.papersBefore &&
                           sameHandIn(log.handIns[i - 1], h);
      const std::size_t before = static_cast<std::size_t>(h.papersBefore);
      std::optional<std::size_t> found;
      for (std::size_t p = before; p-- > before - std::min(before, kLookBack);) {
        if (!fit.fits(p)) continue;
        if (repeats && p == paperOf[i - 1]) {
          found = p;  // the second press of 交卷 on the paper the first one marked
          break;
        }
        if (!found && !handedIn[p]) {
          found = p;
          if (!repeats) break;
        }
      }
      if (found) chosen = *found;
    }
    paperOf[i] = chosen;
    handedIn[chosen] = true;
    log.papers[chosen].handIns.push_back(h);
  }
}

std::vector<std::string> LogContents::questionsOf(const LogPaper& paper) const {
  std::vector<std::string> questions;
  questions.reserve(paper.questionCount);
  const std::string_view text(compactQuestions.data() + paper.textOffset, paper.textSize);
  std::string question;
  bool formLine = false;
  for (const char c : text) {
    if (c == '\n') {
      questions.push_back(formLine ? question : question + std::string(kQuestionEnd));
      question.clear();
      formLine = false;
      continue;
    }
    if (c == kFormLine && question.empty()) {
      formLine = true;
      continue;
    }
    if (formLine) {
      question += c;
      continue;
    }
    const auto sign = static_cast<std::size_t>(c - kFirstCompactSign);
    if (sign < kSigns.size()) {
      question += kSigns[sign];
    } else {
      question += c;
    }
  }
  return questions;
}

LogContents readExerciseLog(const std::filesystem::path& file, const LogReadOptions& options) {
  LogContents log;
  auto fail = [&log](LogProblem problem, int err) {
    log.problem = problem;
    log.errorCode = err;
    return std::move(log);
  };

  Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (f.fd < 0) return fail(problemOf(errno), errno);
  struct stat st {};
  if (fstat(f.fd, &st) != 0) return fail(LogProblem::kReadError, errno);
  if (S_ISDIR(st.st_mode)) return fail(LogProblem::kFolder, EISDIR);
  // A pipe or a device could be endless or block for ever.
  if (!S_ISREG(st.st_mode)) return fail(LogProblem::kNotAFile, 0);
  const auto total = wholeBlocksSize(f.fd, static_cast<std::uint64_t>(st.st_size), options.cancel);
  // The compact questions take well under two thirds of the file's bytes; reserving once keeps
  // the string from doubling past the memory the file itself takes.
  log.compactQuestions.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(total / 3 * 2, kMostReserved)));

  std::optional<Parser> parser;
  std::string buffer(kChunk + kLongestLine + 8, '\0');
  std::size_t kept = 0;     // bytes of an unfinished line at the front of buffer
  bool discarding = false;  // inside a line too long to be the program's

  while (log.bytesRead < total) {
    if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed)) {
      log.cancelled = true;
      break;
    }
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, total - log.bytesRead));
    const ssize_t n = ::read(f.fd, buffer.data() + kept, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // What was read stays; the problem is told beside it.
      log.problem = LogProblem::kReadError;
      log.errorCode = errno;
      break;
    }
    if (n == 0) break;  // the file shrank meanwhile: what is there has been read
    log.bytesRead += static_cast<std::uint64_t>(n);
    std::string_view piece(buffer.data(), kept + static_cast<std::size_t>(n));
    if (!parser) {
      log.utf8 = looksUtf8(piece.substr(0, 64 * 1024));
      if (piece.starts_with(kUtf8Bom)) piece.remove_prefix(kUtf8Bom.size());
      parser.emplace(log, log.utf8 ? utf8LogWords() : gbkWords());
    }

    // GBK's second bytes are never 0A, so a line end is a line end in either encoding.
    while (const void* nl = std::memchr(piece.data(), '\n', piece.size())) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(nl) - piece.data());
      if (discarding) {
        discarding = false;
      } else {
        parser->line(piece.substr(0, length));
      }
      piece.remove_prefix(length + 1);
    }
    if (piece.size() > kLongestLine) {
      if (!discarding) parser->overlong();
      discarding = true;
      piece.remove_prefix(piece.size());  // empty, still inside the buffer: memmove takes no null
    }
    std::memmove(buffer.data(), piece.data(), piece.size());
    kept = piece.size();
    if (options.progress) options.progress(log.bytesRead, total);
  }
  if (parser) {
    if (kept > 0 && !discarding && !log.cancelled)
      parser->line(std::string_view(buffer.data(), kept));
    parser->finish();
  }
  pairHandIns(log);
  return log;
}
