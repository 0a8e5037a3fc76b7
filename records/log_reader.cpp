#include "log_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <optional>

#include "exercise_log.h"

namespace {

// The texts of the program's own lines, in UTF-8 as the writer takes them.
constexpr std::string_view kYear = "年";
constexpr std::string_view kMonth = "月";
constexpr std::string_view kDay = "日";
constexpr std::string_view kScoreLabel = "成绩:";
constexpr std::string_view kTimeLabel = "用时:";
constexpr std::string_view kMinutesUnit = "分";
constexpr std::string_view kSecondsUnit = "秒";
constexpr std::string_view kEquals = "＝";
constexpr std::string_view kSignTexts[4] = {"＋", "－", "×", "÷"};
constexpr LogSign kSignBits[4] = {kLogPlus, kLogMinus, kLogTimes, kLogDivide};
// How the signs are kept in LogContents::compactQuestions: one byte each.
constexpr char kCompactSigns[4] = {'\x01', '\x02', '\x03', '\x04'};
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

constexpr std::size_t kChunk = 1 << 20;
// Longer than any line the program writes by far: garbage without line ends is dropped as it
// comes instead of being gathered into one huge line.
constexpr std::size_t kLongestLine = 64 * 1024;
// A huge file is mostly not a log: its questions get room as they come.
constexpr std::uint64_t kMostReserved = std::uint64_t{256} << 20;

// The same texts as the file holds them. A line is recognised on its bytes, so no line has to be
// decoded: GBK's second bytes are never a line end or an ASCII digit's neighbour that could
// shift a match, and every unrecognised line is skipped anyway.
struct FileWords {
  std::string year, month, day, score, time, minutes, seconds, equals;
  std::string signs[4];
};

// The GBK bytes come from the writer's own conversion. These few texts always convert; should
// iconv itself be missing, no line is recognised and every line is counted as skipped.
std::string inGbk(std::string_view utf8) {
  try {
    return toGbk(utf8);
  } catch (const FileError&) {
    return {};
  }
}

FileWords wordsIn(bool gbk) {
  auto w = [gbk](std::string_view utf8) { return gbk ? inGbk(utf8) : std::string(utf8); };
  FileWords words{w(kYear),
                  w(kMonth),
                  w(kDay),
                  w(kScoreLabel),
                  w(kTimeLabel),
                  w(kMinutesUnit),
                  w(kSecondsUnit),
                  w(kEquals),
                  {w(kSignTexts[0]), w(kSignTexts[1]), w(kSignTexts[2]), w(kSignTexts[3])}};
  return words;
}

const FileWords& gbkWords() {
  static const FileWords words = wordsIn(true);
  return words;
}

const FileWords& utf8Words() {
  static const FileWords words = wordsIn(false);
  return words;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text starts with word (a few bytes at most), and if so steps over it.
bool take(std::string_view& text, std::string_view word) {
  if (text.size() < word.size() || word.empty()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (text[i] != word[i]) return false;
  text.remove_prefix(word.size());
  return true;
}

// Digits at the front of text, at most maxDigits of them; none, or more, gives nothing.
std::optional<std::int64_t> takeNumber(std::string_view& text, std::size_t maxDigits) {
  std::size_t n = 0;
  std::int64_t value = 0;
  while (n < text.size() && isDigit(text[n])) {
    if (++n > maxDigits) return std::nullopt;
    value = value * 10 + (text[n - 1] - '0');
  }
  if (n == 0) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

bool takeTwoDigits(std::string_view& text, int& value, int top) {
  if (text.size() < 2 || !isDigit(text[0]) || !isDigit(text[1])) return false;
  value = (text[0] - '0') * 10 + (text[1] - '0');
  text.remove_prefix(2);
  return value <= top;
}

// "2024年3月8日 14:05:09"
std::optional<std::int64_t> readDateLine(std::string_view text, const FileWords& w) {
  const auto year = takeNumber(text, 4);
  if (!year || !take(text, w.year)) return std::nullopt;
  const auto month = takeNumber(text, 2);
  if (!month || *month < 1 || *month > 12 || !take(text, w.month)) return std::nullopt;
  const auto day = takeNumber(text, 2);
  if (!day || *day < 1 || *day > 31 || !take(text, w.day) || !take(text, " ")) return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  if (!takeTwoDigits(text, hour, 23) || !take(text, ":") || !takeTwoDigits(text, minute, 59) ||
      !take(text, ":") || !takeTwoDigits(text, second, 60) || !text.empty()) {
    return std::nullopt;
  }
  return civilSeconds(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day),
                      hour, minute, second);
}

// "成绩:93.33"
std::optional<double> readScoreLine(std::string_view text, const FileWords& w) {
  if (!take(text, w.score) || text.empty() || !isDigit(text.front())) return std::nullopt;
  for (const char c : text)
    if (!isDigit(c) && c != '.') return std::nullopt;
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "用时:3分25秒"
std::optional<LogHandIn> readTimeLine(std::string_view text, const FileWords& w) {
  if (!take(text, w.time)) return std::nullopt;
  const auto minutes = takeNumber(text, 9);
  if (!minutes || !take(text, w.minutes)) return std::nullopt;
  const auto seconds = takeNumber(text, 9);
  if (!seconds || !take(text, w.seconds) || !text.empty()) return std::nullopt;
  LogHandIn time;
  time.minutes = static_cast<std::int32_t>(*minutes);
  time.seconds = static_cast<std::int32_t>(*seconds);
  return time;
}

// An operand as the generator writes it: [-]digits[.digits][E[-]digits]. Returns its length.
std::size_t operandLength(std::string_view text) {
  std::size_t n = 0;
  auto digits = [&] {
    const std::size_t from = n;
    while (n < text.size() && isDigit(text[n])) ++n;
    return n > from;
  };
  if (n < text.size() && text[n] == '-') ++n;
  if (!digits()) return 0;
  if (n < text.size() && text[n] == '.') {
    ++n;
    if (!digits()) return 0;
  }
  if (n < text.size() && text[n] == 'E') {
    ++n;
    if (n < text.size() && text[n] == '-') ++n;
    if (!digits()) return 0;
  }
  return n;
}

struct QuestionShape {
  std::uint8_t steps = 0;
  std::uint8_t signs = 0;
};

// "12÷4＋7×3＝": one to three operators between operands, closed by "＝". Appends the compact
// form to out only when the whole line is a question.
std::optional<QuestionShape> readQuestionLine(std::string_view text, const FileWords& w,
                                              std::string& out) {
  const std::size_t start = out.size();
  QuestionShape shape;
  for (;;) {
    const std::size_t n = operandLength(text);
    if (n == 0) break;
    out.append(text.data(), n);
    text.remove_prefix(n);
    if (take(text, w.equals)) {
      if (shape.steps == 0 || !text.empty()) break;
      out += '\n';
      return shape;
    }
    int sign = 0;
    while (sign < 4 && !take(text, w.signs[sign])) ++sign;
    if (sign == 4 || shape.steps == 3) break;
    out += kCompactSigns[sign];
    shape.signs |= kSignBits[sign];
    ++shape.steps;
  }
  out.resize(start);
  return std::nullopt;
}

// The blocks as a small machine fed one line at a time.
class Parser {
 public:
  Parser(LogContents& log, const FileWords& words) : log_(log), w_(words) {}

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
          LogPaper& paper = log_.papers.back();
          paper.questionCount++;
          paper.steps = std::max(paper.steps, shape->steps);
          paper.signs |= shape->signs;
          paper.textSize =
              static_cast<std::uint32_t>(log_.compactQuestions.size() - paper.textOffset);
          return;
        }
        // A paper cut short by the next block; any other line is skipped inside the paper.
        if (startsBlock(text)) return;
        ++log_.skippedLines;
        return;
      case State::kScore:
        if (auto time = readTimeLine(text, w_)) {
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

  // A date line or a score line opens a block wherever it stands.
  bool startsBlock(std::string_view text) {
    if (const auto when = readDateLine(text, w_)) {
      LogPaper paper;
      paper.when = *when;
      paper.line = log_.lines;
      paper.textOffset = log_.compactQuestions.size();
      log_.papers.push_back(std::move(paper));
      state_ = State::kPaper;
      return true;
    }
    if (const auto score = readScoreLine(text, w_)) {
      handIn_ = LogHandIn{};
      handIn_.score = *score;
      state_ = State::kScore;
      return true;
    }
    return false;
  }

  // A hand-in belongs to the paper before it; with none before, its lines count as skipped.
  void closeHandIn() {
    if (log_.papers.empty()) {
      log_.skippedLines += handIn_.hasTime() ? 2 : 1;
      return;
    }
    log_.papers.back().handIns.push_back(handIn_);
  }

  LogContents& log_;
  const FileWords& w_;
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

}  // namespace

std::int64_t civilSeconds(int year, int month, int day, int hour, int minute, int second) {
  // The date and time as if they were UTC: wall-clock seconds with no time zone in them.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return timegm(&tm);
}

std::string logDateText(std::int64_t when) {
  const auto t = static_cast<std::time_t>(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return formatLogDate(tm);
}

std::vector<std::string> LogContents::questionsOf(const LogPaper& paper) const {
  std::vector<std::string> questions;
  questions.reserve(paper.questionCount);
  const std::string_view text(compactQuestions.data() + paper.textOffset, paper.textSize);
  std::string question;
  for (const char c : text) {
    if (c == '\n') {
      questions.push_back(question + std::string(kEquals));
      question.clear();
      continue;
    }
    const auto* sign = std::find(std::begin(kCompactSigns), std::end(kCompactSigns), c);
    if (sign != std::end(kCompactSigns)) {
      question += kSignTexts[sign - std::begin(kCompactSigns)];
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
  const auto total = static_cast<std::uint64_t>(st.st_size);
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
      parser.emplace(log, log.utf8 ? utf8Words() : gbkWords());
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
  return log;
}
