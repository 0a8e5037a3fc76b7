// suanlingbao-class: the teacher's command for a class on the school's PostgreSQL. The server is
// named the libpq way (-d with a connection string or a URI, PG* variables, service= from
// ~/.pg_service.conf); a password comes from ~/.pgpass or a prompt, never from the command line.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "class_admin.h"
#include "class_error.h"
#include "class_names.h"
#include "class_schema.h"
#include "class_server.h"

namespace {

// Goes to stdout with exit code 0 when asked for by -h, and to stderr with exit code 2 when the
// command line does not fit.
constexpr const char* kUsage =
    "用法：suanlingbao-class [-d 连接] [--public-host 主机] [--public-port 端口]\n"
    "                         [--root-cert 文件] 命令 …\n"
    "命令：\n"
    "  init 班级                 "
    "建好班级的表、老师角色和权限（可以再运行，旧版的表升级，数据不丢）\n"
    "  add-pupil 班级 名字       给学生开登录，最后一行是家长粘贴的连接文字\n"
    "  pupils 班级               列出学生和各自最后一张试卷\n"
    "  remove-pupil 班级 名字    取消学生的登录，试卷留着\n"
    "  add-teacher 班级 角色     让这个角色（没有就新建登录）读这个班级\n"
    "连接：-d 后面是 libpq 的连接文字（例如 \"service=school\" 或 \"host=db dbname=school\"），\n"
    "不给就用 PGHOST、PGDATABASE 等环境变量；密码放在 ~/.pgpass 里，或者在终端上输入。\n";
constexpr const char* kPasswordPrompt = "服务器的密码：";
// Takes a string and an int, so run() formats it itself: formatted() passes strings only, and %d
// must not reach it.
constexpr const char* kInitDone = "班级 %s 已经建好（表的版本 %d）。";
constexpr const char* kTeacherHint = "老师的登录：suanlingbao-class add-teacher %s 登录名";
constexpr const char* kPupilAdded =
    "学生 %s 的登录已建好。把下面这一行交给家长，在孩子的电脑上粘贴：";
constexpr const char* kPupilRemoved = "学生 %s 的登录已取消，试卷都留着。";
constexpr const char* kTeacherAdded = "%s 现在可以读班级 %s 了。";
constexpr const char* kTeacherLine = "新建的老师登录，连接文字如下：";
constexpr const char* kLocalLine =
    "提示：这行连接文字里的服务器是本机，只在这台电脑上能用；家里的电脑要用 --public-host "
    "给出学校服务器的名字。";
constexpr const char* kNoPupils = "班级 %s 还没有学生。";
constexpr const char* kPupilsHeader = "登录名\t名字\t加入时间\t最后交卷\t分数\t试卷数";
constexpr const char* kRemovedMark = "（已取消）";
constexpr const char* kNoPaper = "还没有";

// The pattern must be one of the constants above, with at most two %s. A pattern with one %s
// ignores `b`. The buffer is the two arguments plus 1024 bytes for the pattern's own text, and
// snprintf cuts off what would not fit instead of writing past the end.
std::string formatted(const char* pattern, const std::string& a, const std::string& b = {}) {
  std::vector<char> out(1024 + a.size() + b.size());
  std::snprintf(out.data(), out.size(), pattern, a.c_str(), b.c_str());
  return out.data();
}

// The prompt and the closing newline go to stderr, so stdout carries nothing but the command's
// result and can be piped. When stdin is no terminal, tcgetattr fails and the line is read with no
// change of settings.
std::string readPassword() {
  std::cerr << kPasswordPrompt << std::flush;
  termios saved{};
  const bool tty = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string password;
  std::getline(std::cin, password);
  // The terminal keeps its settings after the process ends, so without this the teacher's shell
  // would go on hiding what is typed. The Enter key was hidden too, hence the newline printed
  // next.
  if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  std::cerr << '\n';
  return password;
}

// The connection; on a terminal, a server that asks for a password it was not given gets one
// typed (ECHO off), as psql does.
std::unique_ptr<pqxx::connection> open(const std::string& conninfo) {
  try {
    return classroom::connect(conninfo);
  } catch (const classroom::ClassError& e) {
    const std::string what = e.what();
    // Only a missing password leads to the prompt. A wrong password, an unreachable server or a
    // stdin that is no terminal passes the first error on unchanged.
    if (!isatty(STDIN_FILENO) || what.find("no password supplied") == std::string::npos) throw;
  }
  // With an empty conninfo the password pair stands alone, and libpq still fills host, database
  // and user from the PG* variables.
  const std::string withPassword =
      (conninfo.empty() ? std::string() : classroom::withSafeSsl(conninfo) + " ") +
      classroom::conninfoPair("password", readPassword());
  return classroom::connect(withPassword);
}

// A line for a server named as local reaches nobody else: the teacher is told on stderr.
void warnIfLocal(const std::string& line) {
  // `line` comes from loginLine, which writes the host pair first. In "host=db port=5432" the
  // value starts at 5 and the next space is at 7, so two characters, "db", are tested.
  const auto at = line.find("host=") + 5;
  if (classroom::isLocalHost(line.substr(at, line.find(' ', at) - at))) {
    std::cerr << kLocalLine << '\n';
  }
}

int run(const std::vector<std::string>& args) {
  std::string conninfo;
  classroom::PublicAddress where;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that ends the line without its value matches none of the value branches, falls to
    // the '-' test below and gets the usage text.
    const bool hasValue = i + 1 < args.size();
    if ((a == "-d" || a == "--dbname") && hasValue) {
      conninfo = args[++i];
    } else if (a == "--public-host" && hasValue) {
      where.host = args[++i];
    } else if (a == "--public-port" && hasValue) {
      where.port = args[++i];
    } else if (a == "--root-cert" && hasValue) {
      where.sslRootCert = args[++i];
    } else if (a == "-h" || a == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (!a.empty() && a.front() == '-') {
      std::cerr << kUsage;
      return 2;
    } else {
      words.push_back(a);
    }
  }
  // Counts the command word too: "add-pupil" with a class and a name is three words, which is 2 +
  // 1.
  const auto is = [&](const char* command, std::size_t operands) {
    return words.size() == operands + 1 && words[0] == command;
  };
  // Past this check words[1] exists for each command, and words[2] for those with two operands;
  // the branches below index them without looking again.
  if (!(is("init", 1) || is("add-pupil", 2) || is("pupils", 1) || is("remove-pupil", 2) ||
        is("add-teacher", 2))) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string& className = words[1];
  classroom::checkClassName(className);  // before any connection: a bad name is told at once
  auto conn = open(conninfo);
  if (is("init", 1)) {
    classroom::init(*conn, className);
    std::vector<char> out(256 + className.size());
    std::snprintf(out.data(), out.size(), kInitDone, className.c_str(),
                  classroom::serverSchemaVersion(*conn));
    std::cout << out.data() << '\n' << formatted(kTeacherHint, className) << '\n';
  } else if (is("add-pupil", 2)) {
    const std::string line = classroom::addPupil(*conn, className, words[2], where);
    // The warning goes to stderr, so the connection text remains the last line on stdout.
    warnIfLocal(line);
    std::cout << formatted(kPupilAdded, words[2]) << '\n' << line << '\n';
  } else if (is("pupils", 1)) {
    const auto rows = classroom::pupils(*conn, className);
    if (rows.empty()) {
      std::cout << formatted(kNoPupils, className) << '\n';
      return 0;
    }
    std::cout << kPupilsHeader << '\n';
    for (const auto& p : rows) {
      std::cout << p.login << '\t' << p.name << (p.removed ? kRemovedMark : "") << '\t' << p.addedAt
                << '\t' << p.lastHandedInAt.value_or(kNoPaper) << '\t' << p.lastScore.value_or("")
                << '\t' << p.papers << '\n';
    }
  } else if (is("remove-pupil", 2)) {
    classroom::removePupil(*conn, className, words[2]);
    std::cout << formatted(kPupilRemoved, words[2]) << '\n';
  } else {
    // Empty when the role already existed: its password is unknown here and was left alone, so
    // there is no line to hand out.
    const auto line = classroom::addTeacher(*conn, className, words[2], where);
    std::cout << formatted(kTeacherAdded, words[2], className) << '\n';
    if (line) {
      warnIfLocal(*line);
      std::cout << kTeacherLine << '\n' << *line << '\n';
    }
  }
  return 0;
}

}  // namespace

// Exit codes: 0 for done, 1 for a failure told on stderr, 2 for a command line that run() could
// not use.
int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "suanlingbao-class：" << classroom::explain(e) << '\n';
    return 1;
  }
}
