// The exercise log 题目.txt: GBK, CR LF, only ever appended to. Plain C++ and iconv, no Qt.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "log_format.h"

// A file error with the platform's text: "File access denied", "File not found", "I/O error <n>".
class FileError : public std::runtime_error {
 public:
  explicit FileError(int errnoValue);
  [[nodiscard]] int code() const { return code_; }

 private:
  int code_;
};

// One writer per command. Texts come in as UTF-8; GBK and CR LF are this class's job.
// A block is collected in memory and reaches the file in one append, flushed to disk before
// close; a failed append cuts the file back, so the file only ever grows by whole blocks. A last
// line left without its line end by someone else gets CR LF before the block.
class ExerciseLog {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  explicit ExerciseLog(std::filesystem::path file = defaultPath(), Clock clock = {});
  ~ExerciseLog();  // an unfinished block is dropped; the file is closed and unlocked
  ExerciseLog(const ExerciseLog&) = delete;
  ExerciseLog& operator=(const ExerciseLog&) = delete;

  [[nodiscard]] static std::filesystem::path defaultPath();  // 题目.txt in the working directory

  void beginPaper();                            // open or create, date line
  void writeQuestion(const std::string& text);  // one question line
  void endPaper();                              // empty line, write the block, close
  void beginHandIn();                           // open for appending; never creates
  void writeHandIn(const std::string& score, const std::string& minutes,
                   const std::string& seconds);  // 成绩:, 用时:, empty line, write, close

  [[nodiscard]] const std::filesystem::path& file() const;
  // The date line the last beginPaper wrote, and the moment it names; empty before one.
  [[nodiscard]] const std::string& dateLine() const;
  [[nodiscard]] std::chrono::system_clock::time_point paperTime() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The GBK bytes of a UTF-8 text, by iconv; throws FileError for a character GBK cannot hold.
[[nodiscard]] std::string toGbk(std::string_view utf8);
// The UTF-8 text of GBK bytes, by iconv; nothing for bytes that are no GBK text.
[[nodiscard]] std::optional<std::string> fromGbk(std::string_view gbk);
