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
constexpr const char* kFirstPrompt = "新密码: ";
constexpr const char* kSecondPrompt = "再输入一次: ";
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

// The outcome's words: on standard output when the password was stored, else on standard error.
void say(AnswerPassword::Change change) {
  const QByteArray words = (AnswerPassword::said(change) + u'\n').toUtf8();
  std::fputs(words.constData(), change == AnswerPassword::Change::kStored ? stdout : stderr);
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
      say(AnswerPassword::Change::kWrongCurrent);
      return 1;
    }
    const std::optional<std::string> first = askHidden(kFirstPrompt);
    if (!first || first->empty()) {
      say(AnswerPassword::Change::kEmpty);
      return 1;
    }
    const std::optional<std::string> second = askHidden(kSecondPrompt);
    const AnswerPassword::Change change =
        AnswerPassword::change(QString::fromStdString(*current), QString::fromStdString(*first),
                               QString::fromStdString(second.value_or(std::string())));
    say(change);
    return change == AnswerPassword::Change::kStored ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "suanlingbao-passwd: %s\n", e.what());
    return 1;
  }
}
