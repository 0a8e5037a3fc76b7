// Work that must run in a process of its own, its answer coming back as text: in a child (one
// that may give up root, or enter namespaces of its own) that the test then waits for.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <string>

template <typename Work>
QString inChild(Work work) {
  int fds[2];
  if (pipe(fds) != 0) return QStringLiteral("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string result = work();
    [[maybe_unused]] auto n = ::write(fds[1], result.data(), result.size());
    _exit(0);
  }
  ::close(fds[1]);
  QByteArray out;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  ::close(fds[0]);
  waitpid(pid, nullptr, 0);
  return QString::fromUtf8(out);
}

// Root ignores permission bits, so work that must meet them runs in a child that has become
// nobody. Without root the work runs here.
template <typename Work>
QString asNobody(Work work) {
  if (geteuid() != 0) return QString::fromStdString(work());
  return inChild([&work]() -> std::string {
    if (setgid(65534) != 0 || setuid(65534) != 0) return "could not drop root";
    return work();
  });
}
