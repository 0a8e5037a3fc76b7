/*
 * Builds the text lines of the exercise log, reads such lines back, and converts between a
 * wall-clock second count and civil date fields. The line parsers share one pattern: a local view
 * of the line is shortened piece by piece by the small take helpers, and the line counts only if
 * it is used up to its end. They get their words as a LogWords, so one grammar serves any
 * encoding, while the building functions use the UTF-8 constants directly. Date lines meet in
 * LogTime: both the clock and a parsed line pass through fromCivil.
 */
#include "log_format.h"

#include <charconv>
#include <ctime>

#include "question_eval.h"

namespace {

// The texts of the program's own lines, in UTF-8 as the writer takes them.
constexpr std::string_view kYear = "年";
constexpr std::string_view kMonth = "月";
constexpr std::string_view kDay = "日";
constexpr std::string_view kScoreLabel = "成绩:";
constexpr std::string_view kTimeLabel = "用时:";
constexpr std::string_view kMinutesUnit = "分";
constexpr std::string_view kSecondsUnit = "秒";
// Tied to LogQuestion's arrays of three signs and four operands; a larger value here alone would
// let parseLogQuestion write past them.
constexpr std::size_t kMostSteps = 3;

struct Civil {
  int year, month, day, hour, minute, second;
};

Civil civilOf(std::int64_t wallSeconds) {
  using namespace std::chrono;
  const sys_seconds t{seconds{wallSeconds}};
  // Rounding down, not toward zero, keeps the time of day non-negative before 1970: -1 second
  // gives 31 December 1969, 23:59:59.
  const sys_days date = floor<days>(t);
  const year_month_day ymd{date};
  const hh_mm_ss time{t - date};
  return {static_cast<int>(ymd.year()),
          static_cast<int>(unsigned{ymd.month()}),
          static_cast<int>(unsigned{ymd.day()}),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count())};
}

std::string padded(int n, std::size_t width) {
  std::string text = std::to_string(n);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// Plain comparison ignores the locale and also takes bytes above 0x7F, which may be negative as
// char.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text starts with word, and if so steps over it. An empty word (a text the encoding
// could not hold) matches nothing. The words are a few bytes: compared in a loop, not by a call
// to memcmp, which costs the reader more than the compare on every line.
bool take(std::string_view& text, std::string_view word) {
  if (text.size() < word.size() || word.empty()) return false;
  // On a mismatch text stays as it was, so parseLogQuestion can try one sign after another at the
  // same spot.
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
    // The limit is checked before the digit is added, which bounds value; with a limit of 2, "123"
    // gives nothing rather than 12, and text is not moved.
    if (++n > maxDigits) return std::nullopt;
    value = value * 10 + (text[n - 1] - '0');
  }
  if (n == 0) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

// Needs both digits, so "9:" fails. A value above top fails after text and value have changed, so
// the caller has to give up on the line.
bool takeTwoDigits(std::string_view& text, int& value, int top) {
  if (text.size() < 2 || !isDigit(text[0]) || !isDigit(text[1])) return false;
  value = (text[0] - '0') * 10 + (text[1] - '0');
  text.remove_prefix(2);
  return value <= top;
}

}  // namespace

LogTime LogTime::fromCivil(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  // Month 13 is January of the next year, day 32 of January is 1 February, and so on.
  const int months = year * 12 + (month - 1);
  // Rounds down for negative counts too, as plain division would not: -1 becomes year -1, month
  // 12. Month 13 of 2024 is count 24300, giving year 2025 and month 1.
  const int y = months >= 0 ? months / 12 : (months - 11) / 12;
  const auto m = static_cast<unsigned>(months - y * 12 + 1);
  // Days are added to the first of the month, so no invalid date is ever formed: 31 February 2024
  // is 1 February plus 30 days, 2 March.
  const sys_days first = std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{1};
  const sys_seconds t = first + days{day - 1} + hours{hour} + minutes{minute} + seconds{second};
  return LogTime(t.time_since_epoch().count());
}

LogTime LogTime::localAt(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  return fromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string LogTime::text() const {
  // Built by hand: the Chinese long date must not depend on the locale the process runs in.
  const Civil c = civilOf(wallSeconds_);
  return std::to_string(c.year) + std::string(kYear) + std::to_string(c.month) +
         std::string(kMonth) + std::to_string(c.day) + std::string(kDay) + ' ' + padded(c.hour, 2) +
         ':' + padded(c.minute, 2) + ':' + padded(c.second, 2);
}

std::string LogTime::isoText() const {
  const Civil c = civilOf(wallSeconds_);
  return padded(c.year, 4) + '-' + padded(c.month, 2) + '-' + padded(c.day, 2) + ' ' +
         padded(c.hour, 2) + ':' + padded(c.minute, 2) + ':' + padded(c.second, 2);
}

// wallSeconds_ carries no time zone, so multiplying it by 1000 would be off by the local offset;
// mktime applies this machine's zone rules to the civil fields.
std::int64_t LogTime::localMsecs() const {
  const Civil c = civilOf(wallSeconds_);
  std::tm tm{};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  tm.tm_isdst = -1;  // whatever daylight saving says on that day
  return std::int64_t{std::mktime(&tm)} * 1000;
}

std::string formatLogDate(std::chrono::system_clock::time_point when) {
  return LogTime::localAt(when).text();
}

std::string logScoreLine(std::string_view score) {
  return std::string(kScoreLabel) + std::string(score);
}

std::string logTimeLine(std::string_view minutes, std::string_view seconds) {
  return std::string(kTimeLabel) + std::string(minutes) + std::string(kMinutesUnit) +
         std::string(seconds) + std::string(kSecondsUnit);
}

// A set of 5 (bits 0 and 2) gives kSigns[0] followed by kSigns[2]; an empty set gives an empty
// text.
std::string logSignsText(std::uint8_t signBits) {
  std::string text;
  for (std::size_t i = 0; i < kSigns.size(); ++i)
    if (signBits & logSignBit(i)) text += kSigns[i];
  return text;
}

LogWords convertedLogWords(const std::function<std::string(std::string_view)>& convert) {
  // The values fill LogWords by position, so they must follow its field order; all are strings,
  // and a swap would still compile.
  LogWords words{convert(kYear),        convert(kMonth),       convert(kDay),
                 convert(kScoreLabel),  convert(kTimeLabel),   convert(kMinutesUnit),
                 convert(kSecondsUnit), convert(kQuestionEnd), {}};
  for (std::size_t i = 0; i < kSigns.size(); ++i) words.signs[i] = convert(kSigns[i]);
  return words;
}

const LogWords& utf8LogWords() {
  // Built once on the first call and kept until the program ends, so callers may hold the
  // reference.
  static const LogWords words =
      convertedLogWords([](std::string_view utf8) { return std::string(utf8); });
  return words;
}

std::optional<LogTime> parseLogDate(std::string_view text, const LogWords& w) {
  const auto year = takeNumber(text, 4);
  if (!year || !take(text, w.year)) return std::nullopt;
  const auto month = takeNumber(text, 2);
  if (!month || *month < 1 || *month > 12 || !take(text, w.month)) return std::nullopt;
  const auto day = takeNumber(text, 2);
  // The day is not checked against its month: 30 February 2024 passes and fromCivil makes it 1
  // March.
  if (!day || *day < 1 || *day > 31 || !take(text, w.day) || !take(text, " ")) return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  // Second 60 admits a leap second, which fromCivil carries into the next minute.
  if (!takeTwoDigits(text, hour, 23) || !take(text, ":") || !takeTwoDigits(text, minute, 59) ||
      !take(text, ":") || !takeTwoDigits(text, second, 60) || !text.empty()) {
    return std::nullopt;
  }
  return LogTime::fromCivil(static_cast<int>(*year), static_cast<int>(*month),
                            static_cast<int>(*day), hour, minute, second);
}

std::optional<double> parseLogScore(std::string_view text, const LogWords& w) {
  // Asking for a digit first rules out a sign, a leading point and words such as "inf".
  if (!take(text, w.score) || text.empty() || !isDigit(text.front())) return std::nullopt;
  for (const char c : text)
    if (!isDigit(c) && c != '.') return std::nullopt;
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // The whole text must be one number: in "93.3.3" the conversion stops at the second point, so
  // the line is refused.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<LogTimeUsed> parseLogTimeUsed(std::string_view text, const LogWords& w) {
  if (!take(text, w.time)) return std::nullopt;
  // Nine digits at most keep the number within the int32 field it is cast to.
  const auto minutes = takeNumber(text, 9);
  if (!minutes || !take(text, w.minutes)) return std::nullopt;
  const auto seconds = takeNumber(text, 9);
  if (!seconds || !take(text, w.seconds) || !text.empty()) return std::nullopt;
  return LogTimeUsed{static_cast<std::int32_t>(*minutes), static_cast<std::int32_t>(*seconds)};
}

// Alternates operand and sign until the closing word: "12÷4＋7×3＝" gives four operands and steps 3.
// The operands are views into the caller's line and are valid only as long as its bytes.
std::optional<LogQuestion> parseLogQuestion(std::string_view text, const LogWords& w) {
  LogQuestion q;
  for (;;) {
    const std::size_t n = operandLength(text);
    if (n == 0) return std::nullopt;
    // steps counts the signs read so far, which is also the index of the operand that follows
    // them.
    q.operands[q.steps] = text.substr(0, n);
    text.remove_prefix(n);
    if (take(text, w.equals)) {
      // An operand closed without any sign, such as "12＝", is no question, nor is a line with text
      // after the closing word.
      if (q.steps == 0 || !text.empty()) return std::nullopt;
      return q;
    }
    // Checked after the closing word, so a fourth operand may end the question but no fourth sign
    // is stored.
    if (q.steps == kMostSteps) return std::nullopt;
    std::size_t sign = 0;
    while (sign < w.signs.size() && !take(text, w.signs[sign])) ++sign;
    if (sign == w.signs.size()) return std::nullopt;
    q.signs[q.steps++] = static_cast<std::uint8_t>(sign);
  }
}

std::optional<std::string> answerOfLogQuestion(std::string_view question) {
  // answerOfQuestion is asked only when questionFromText gives nothing for the line.
  if (const std::optional<Question> q = questionFromText(question)) return q->answerText;
  return answerOfQuestion(question);
}
