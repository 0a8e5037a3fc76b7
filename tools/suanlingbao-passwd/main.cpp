// suanlingbao-passwd: sets the password that shows the answers in 算灵宝 once the current one
// has been typed (the shipped one while none is set), or with --reset goes back to the shipped
// one, for a parent who forgot theirs. Only a salted hash reaches the settings.
#include <termios.h>
#include <unistd.h>

#include <QString>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "answer_password.h"

namespace {

constexpr const char* kUsage = "用法: suanlingbao-passwd [--reset]\n";
constexpr const char* kCurrentPrompt = "当前密码: ";
constexpr const char* kWrongCurrent = "当前密码不对，密码没有改变。\n";
constexpr const char* kFirstPrompt = "新密码: ";
constexpr const char* kSecondPrompt = "再输入一次: ";
constexpr const char* kEmpty = "密码不能为空，密码没有改变。\n";
constexpr const char* kMismatch = "两次输入的密码不一样，密码没有改变。\n";
constexpr const char* kStored = "新密码已保存。\n";
constexpr const char* kReset = "已恢复为出厂密码。\n";

termios savedTerminal;
volatile std::sig_atomic_t echoOff = 0;

// An interrupt while the password is typed must not leave the terminal without echo.
void restoreAndQuit(int signal) {
  if (echoOff) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::optional<std::string> askHidden(const char* prompt) {
  // Without a terminal (a pipe) there is no echo to switch off. The echo goes off before the
  // prompt shows, so nothing typed after it appears on the screen.
  const bool terminal = tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
  if (terminal) {
    termios quiet = savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    echoOff = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  std::string line;
  const bool ok = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    echoOff = 0;
    std::fputc('\n', stderr);
  }
  if (!ok) return std::nullopt;
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 2 && std::string(argv[1]) == "--reset") {
      AnswerPassword::reset();
      std::fputs(kReset, stdout);
      return 0;
    }
    if (argc != 1) {
      std::fputs(kUsage, stderr);
      return 1;
    }
    std::signal(SIGINT, restoreAndQuit);
    std::signal(SIGTERM, restoreAndQuit);

    const std::optional<std::string> current = askHidden(kCurrentPrompt);
    if (!current || !AnswerPassword().matches(QString::fromStdString(*current))) {
      std::fputs(kWrongCurrent, stderr);
      return 1;
    }
    const std::optional<std::string> first = askHidden(kFirstPrompt);
    if (!first || first->empty()) {
      std::fputs(kEmpty, stderr);
      return 1;
    }
    const std::optional<std::string> second = askHidden(kSecondPrompt);
    switch (AnswerPassword::change(QString::fromStdString(*current), QString::fromStdString(*first),
                                   QString::fromStdString(second.value_or(std::string())))) {
      case AnswerPassword::Change::kStored:
        std::fputs(kStored, stdout);
        return 0;
      case AnswerPassword::Change::kWrongCurrent:
        std::fputs(kWrongCurrent, stderr);
        return 1;
      case AnswerPassword::Change::kEmpty:
        std::fputs(kEmpty, stderr);
        return 1;
      case AnswerPassword::Change::kMismatch:
        break;
    }
    std::fputs(kMismatch, stderr);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "suanlingbao-passwd: %s\n", e.what());
    return 1;
  }
}
