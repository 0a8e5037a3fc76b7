/*
 * Opens connections to the class server and turns exceptions into messages for the user. connect
 * passes each string through withSafeSsl first, and explain picks a prefix by exception type.
 */
#include "class_server.h"

#include "class_names.h"

namespace classroom {
namespace {

constexpr const char* kNotReached = "连不上班级的服务器：";
constexpr const char* kLoginRefused =
    "服务器不让这个登录进来（登录名或密码不对，或老师已取消这个登录）：";
constexpr const char* kNotAllowed = "这个登录没有权限做这件事：";
constexpr const char* kServerError = "班级的服务器出错：";

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

std::unique_ptr<pqxx::connection> connect(const std::string& conninfo) {
  const std::string line = withSafeSsl(conninfo);
  return guarded([&] { return std::make_unique<pqxx::connection>(line); });
}

std::string explain(const std::exception& error) {
  const std::string what = trimmed(error.what());
  // A ClassError already carries a message worded for the user, so it gets no prefix.
  if (dynamic_cast<const ClassError*>(&error) != nullptr) return what;
  if (dynamic_cast<const pqxx::broken_connection*>(&error) != nullptr) {
    // libpqxx reports a refused login and an unreachable server with the same type, so only the
    // text tells them apart. reasonOf in class_sender.cpp tests the same four phrases; change both
    // together.
    const bool refused = contains(what, "authentication failed") ||
                         contains(what, "no password supplied") ||
                         contains(what, "does not exist") || contains(what, "not permitted");
    return (refused ? kLoginRefused : kNotReached) + what;
  }
  if (dynamic_cast<const pqxx::insufficient_privilege*>(&error) != nullptr) {
    return kNotAllowed + what;
  }
  return kServerError + what;
}

}  // namespace classroom
