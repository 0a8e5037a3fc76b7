// The contract of the exercise log 题目.txt, the one file 算灵宝 and the progress book share: the
// file's name and line end, the lock around a block, the words of its lines, the date line as one
// time type, and how each line is written and read back. The writer (exercise_log) and the reader
// (log_reader) both go through here. A question line is the generator's own text, so its signs,
// their order and its operands come from the generator (kSigns, kQuestionEnd, operandLength).
// Plain C++, no Qt.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "generator.h"

// The log's name; the program writes it into its working directory.
inline constexpr std::string_view kLogFileName = "题目.txt";
// Every line ends so, the last one included; an empty line closes a block. The file holds GBK.
inline constexpr std::string_view kLogLineEnd = "\r\n";

// A writer holds an exclusive flock on the file from the start of a block until the block is on
// the disk; a reader takes a shared one to see where the whole blocks end. Copies of the program
// writing at once queue for it, so with eight at once the last can wait several hundred
// milliseconds; a lock held past this wait is taken to be held by another program.
inline constexpr auto kLogLockWait = std::chrono::seconds(2);
inline constexpr auto kLogLockPoll = std::chrono::milliseconds(10);

// The moment of a date line: the wall clock as it read where the paper was drawn, with no time
// zone, held as seconds from 1970-01-01 00:00:00 on that clock. Every view of a log date (the date
// line, the table, the CSV, the chart) is made from it here.
class LogTime {
 public:
  constexpr LogTime() = default;
  constexpr explicit LogTime(std::int64_t wallSeconds) : wallSeconds_(wallSeconds) {}

  // A civil date and time as they stand; a day past the month's end runs on into the next month.
  [[nodiscard]] static LogTime fromCivil(int year, int month, int day, int hour, int minute,
                                         int second);
  // What this machine's wall clock read at that moment.
  [[nodiscard]] static LogTime localAt(std::chrono::system_clock::time_point when);

  [[nodiscard]] constexpr std::int64_t wallSeconds() const { return wallSeconds_; }
  // The date line and the table's text: "2024年3月8日 09:05:07", whatever the process locale.
  [[nodiscard]] std::string text() const;
  // The date as a spreadsheet reads one: "2024-03-08 09:05:07".
  [[nodiscard]] std::string isoText() const;
  // The moment this wall-clock time names on this machine, in milliseconds since the epoch: the
  // chart's time axis, which shows its labels in local time.
  [[nodiscard]] std::int64_t localMsecs() const;

  auto operator<=>(const LogTime&) const = default;

 private:
  std::int64_t wallSeconds_ = 0;
};

// The date line of a moment, as the writer writes it: LogTime::localAt(when).text().
[[nodiscard]] std::string formatLogDate(std::chrono::system_clock::time_point when);

// The hand-in block's lines, from the texts the window shows.
[[nodiscard]] std::string logScoreLine(std::string_view score);  // "成绩:93.33"
[[nodiscard]] std::string logTimeLine(std::string_view minutes,
                                      std::string_view seconds);  // "用时:3分25秒"

// A question's signs by their index in kSigns: bit i of a set of signs stands for kSigns[i].
[[nodiscard]] constexpr std::uint8_t logSignBit(std::size_t index) {
  return static_cast<std::uint8_t>(1u << index);
}
// The signs of a set, in the order of kSigns: "＋×".
[[nodiscard]] std::string logSignsText(std::uint8_t signBits);

// The words of the program's own lines as the bytes of one encoding: the reader recognises a
// line on its bytes, GBK or UTF-8, without decoding it.
struct LogWords {
  std::string year, month, day;               // of the date line
  std::string score, time, minutes, seconds;  // of the hand-in block
  std::string equals;                         // closes a question
  std::array<std::string, 4> signs;           // kSigns, in their order
};
// The words in UTF-8, the program's own encoding.
[[nodiscard]] const LogWords& utf8LogWords();
// The same words through a conversion, such as the writer's to GBK.
[[nodiscard]] LogWords convertedLogWords(
    const std::function<std::string(std::string_view)>& convert);

// Lines read back, each given without its line end; nothing when the line is not of that kind.
// "2024年3月8日 14:05:09"
[[nodiscard]] std::optional<LogTime> parseLogDate(std::string_view line, const LogWords& words);
// "成绩:93.33"
[[nodiscard]] std::optional<double> parseLogScore(std::string_view line, const LogWords& words);
// "用时:75分3秒"
struct LogTimeUsed {
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
};
[[nodiscard]] std::optional<LogTimeUsed> parseLogTimeUsed(std::string_view line,
                                                          const LogWords& words);
// "12÷4＋7×3＝": one to three signs between operands, closed by "＝".
struct LogQuestion {
  std::array<std::string_view, 4> operands{};  // as written: "12", "-3", "1E15"
  std::array<std::uint8_t, 3> signs{};         // by their index in kSigns
  std::uint8_t steps = 0;                      // how many signs
};
[[nodiscard]] std::optional<LogQuestion> parseLogQuestion(std::string_view line,
                                                          const LogWords& words);

// The answer a question line of the log asks, as its row takes it ("89", "3……2", "＞", the
// number in the blank): the generator reads the line, whatever its form. Nothing for a line that
// is no question. Answer keys made from the log alone come from here.
[[nodiscard]] std::optional<std::string> answerOfLogQuestion(std::string_view question);
