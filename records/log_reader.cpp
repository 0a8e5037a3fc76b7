#include "log_reader.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

namespace {

constexpr std::string_view kYear = "年";
constexpr std::string_view kMonth = "月";
constexpr std::string_view kDay = "日";
constexpr std::string_view kScoreLabel = "成绩:";
constexpr std::string_view kTimeLabel = "用时:";
constexpr std::string_view kMinutesUnit = "分";
constexpr std::string_view kSecondsUnit = "秒";
constexpr std::string_view kEquals = "＝";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement =
    "\xEF\xBF\xBD";  // stands for bytes that decode to nothing

// The signs as the log writes them and as they are kept in LogContents::compactQuestions.
struct SignForm {
  std::string_view text;
  char compact;
  LogSign bit;
};
constexpr SignForm kSigns[] = {{"＋", '\x01', kLogPlus},
                               {"－", '\x02', kLogMinus},
                               {"×", '\x03', kLogTimes},
                               {"÷", '\x04', kLogDivide}};

constexpr std::size_t kChunk = 1 << 20;
// Longer than any line the program writes by far: garbage without line ends is dropped as it
// comes instead of being gathered into one huge line.
constexpr std::size_t kLongestLine = 64 * 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at the front of text, at most maxDigits of them; none gives nothing.
std::optional<std::int64_t> takeNumber(std::string_view& text, std::size_t maxDigits) {
  std::size_t n = 0;
  while (n < text.size() && n < maxDigits && isDigit(text[n])) ++n;
  if (n == 0 || (n < text.size() && isDigit(text[n]))) return std::nullopt;
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + n, value);
  text.remove_prefix(n);
  return value;
}

bool take(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

bool takeTwoDigits(std::string_view& text, int& value, int top) {
  if (text.size() < 2 || !isDigit(text[0]) || !isDigit(text[1])) return false;
  value = (text[0] - '0') * 10 + (text[1] - '0');
  text.remove_prefix(2);
  return value <= top;
}

// "2024年3月8日 14:05:09"
std::optional<std::int64_t> readDateLine(std::string_view text) {
  const auto year = takeNumber(text, 4);
  if (!year || !take(text, kYear)) return std::nullopt;
  const auto month = takeNumber(text, 2);
  if (!month || *month < 1 || *month > 12 || !take(text, kMonth)) return std::nullopt;
  const auto day = takeNumber(text, 2);
  if (!day || *day < 1 || *day > 31 || !take(text, kDay) || !take(text, " ")) return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  if (!takeTwoDigits(text, hour, 23) || !take(text, ":") || !takeTwoDigits(text, minute, 59) ||
      !take(text, ":") || !takeTwoDigits(text, second, 60) || !text.empty()) {
    return std::nullopt;
  }
  return civilSeconds(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day),
                      hour, minute, second);
}

// "成绩:93.33"
std::optional<double> readScoreLine(std::string_view text) {
  if (!take(text, kScoreLabel) || text.empty() || !isDigit(text.front())) return std::nullopt;
  for (const char c : text)
    if (!isDigit(c) && c != '.') return std::nullopt;
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "用时:3分25秒"
std::optional<LogHandIn> readTimeLine(std::string_view text) {
  if (!take(text, kTimeLabel)) return std::nullopt;
  const auto minutes = takeNumber(text, 9);
  if (!minutes || !take(text, kMinutesUnit)) return std::nullopt;
  const auto seconds = takeNumber(text, 9);
  if (!seconds || !take(text, kSecondsUnit) || !text.empty()) return std::nullopt;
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
std::optional<QuestionShape> readQuestionLine(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  QuestionShape shape;
  for (;;) {
    const std::size_t n = operandLength(text);
    if (n == 0) break;
    out.append(text.data(), n);
    text.remove_prefix(n);
    if (text == kEquals) {
      if (shape.steps == 0) break;
      out += '\n';
      return shape;
    }
    const SignForm* sign = nullptr;
    for (const SignForm& s : kSigns) {
      if (text.starts_with(s.text)) sign = &s;
    }
    if (sign == nullptr || shape.steps == 3) break;
    text.remove_prefix(sign->text.size());
    out += sign->compact;
    shape.signs |= sign->bit;
    ++shape.steps;
  }
  out.resize(start);
  return std::nullopt;
}

// The blocks as a small machine fed one line at a time.
class Parser {
 public:
  explicit Parser(LogContents& log) : log_(log) {}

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
    handle(kReplacement);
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
        if (auto shape = readQuestionLine(text, log_.compactQuestions)) {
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
        if (auto time = readTimeLine(text)) {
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
    if (const auto when = readDateLine(text)) {
      LogPaper paper;
      paper.when = *when;
      paper.line = log_.lines;
      paper.textOffset = log_.compactQuestions.size();
      log_.papers.push_back(std::move(paper));
      state_ = State::kPaper;
      return true;
    }
    if (const auto score = readScoreLine(text)) {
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
  State state_ = State::kBetween;
  LogHandIn handIn_;
};

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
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

class Decoder {
 public:
  explicit Decoder(const char* from) : cd_(iconv_open("UTF-8", from)) {}
  ~Decoder() {
    if (ok()) iconv_close(cd_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  [[nodiscard]] bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Decodes in[0, size) onto the end of out. An incomplete character at the end stays in `in`
  // for the next piece unless this is the last; bytes that decode to nothing become U+FFFD, so
  // their line is skipped and the lines around it are read.
  std::size_t decode(const char* in, std::size_t size, std::string& out, bool last) {
    const std::size_t start = out.size();
    out.resize(start + 3 * size + 16);  // GBK grows by half at most; U+FFFD is 3 bytes for 1
    char* inPtr = const_cast<char*>(in);
    std::size_t inLeft = size;
    char* outPtr = out.data() + start;
    std::size_t outLeft = out.size() - start;
    while (inLeft > 0) {
      if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG || (errno == EINVAL && !last)) break;  // E2BIG: cannot happen, sized
      const std::size_t skip = errno == EINVAL ? inLeft : 1;
      std::memcpy(outPtr, kReplacement.data(), kReplacement.size());
      outPtr += kReplacement.size();
      outLeft -= kReplacement.size();
      inPtr += skip;
      inLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    return size - inLeft;
  }

 private:
  iconv_t cd_;
};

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
  // Days from 1970-01-01 of a proleptic Gregorian date.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = std::int64_t{era} * 146097 + doe - 719468;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

std::string logDateText(std::int64_t when) {
  std::int64_t days = when / 86400;
  std::int64_t rest = when % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Civil date of a day count (the inverse of civilSeconds).
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  auto two = [](std::int64_t n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
  };
  return std::to_string(year) + std::string(kYear) + std::to_string(month) + std::string(kMonth) +
         std::to_string(day) + std::string(kDay) + " " + two(rest / 3600) + ":" +
         two(rest / 60 % 60) + ":" + two(rest % 60);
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
    const auto* sign = std::find_if(std::begin(kSigns), std::end(kSigns),
                                    [c](const SignForm& s) { return s.compact == c; });
    if (sign != std::end(kSigns)) {
      question += sign->text;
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
  // The compact questions take some two thirds of the file's bytes at most; reserving once keeps
  // the string from doubling past the memory the file itself takes.
  log.compactQuestions.reserve(static_cast<std::size_t>(total / 3 * 2));

  Parser parser(log);
  std::string raw;   // undecoded bytes: the piece read, after an incomplete character left over
  std::string text;  // decoded text not yet split into lines
  bool discarding = false;  // inside a line too long to be the program's
  std::unique_ptr<Decoder> decoder;
  raw.reserve(kChunk + 8);

  while (log.bytesRead < total) {
    if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed)) {
      log.cancelled = true;
      break;
    }
    const std::size_t kept = raw.size();
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, total - log.bytesRead));
    raw.resize(kept + want);
    const ssize_t n = ::read(f.fd, raw.data() + kept, want);
    if (n < 0 && errno == EINTR) {
      raw.resize(kept);
      continue;
    }
    if (n < 0) {
      // What was read stays; the problem is told beside it.
      log.problem = LogProblem::kReadError;
      log.errorCode = errno;
      raw.resize(kept);
      break;
    }
    raw.resize(kept + static_cast<std::size_t>(n));
    log.bytesRead += static_cast<std::uint64_t>(n);
    const bool last = n == 0 || log.bytesRead >= total;

    std::string_view piece(raw);
    if (!decoder) {
      log.utf8 = looksUtf8(piece.substr(0, 64 * 1024));
      if (piece.starts_with(kUtf8Bom)) piece.remove_prefix(kUtf8Bom.size());
      decoder = std::make_unique<Decoder>(log.utf8 ? "UTF-8" : "GBK");
      if (!decoder->ok()) return fail(LogProblem::kReadError, errno);
    }
    const std::size_t used = decoder->decode(piece.data(), piece.size(), text, last);
    raw.erase(0, static_cast<std::size_t>(piece.data() - raw.data()) + used);

    std::size_t from = 0;
    for (;;) {
      const void* nl = std::memchr(text.data() + from, '\n', text.size() - from);
      if (nl == nullptr) break;
      const auto end = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data());
      if (discarding) {
        discarding = false;
      } else {
        parser.line(std::string_view(text.data() + from, end - from));
      }
      from = end + 1;
    }
    text.erase(0, from);
    if (text.size() > kLongestLine) {
      if (!discarding) parser.overlong();
      discarding = true;
      text.clear();
    }
    if (options.progress) options.progress(log.bytesRead, total);
    if (n == 0) break;  // the file shrank under us: what is there has been read
  }
  if (!text.empty() && !discarding && !log.cancelled) parser.line(text);
  parser.finish();
  return log;
}
