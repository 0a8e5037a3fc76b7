// A joined child's hand-in against a child without a class, with the class's server up and with
// one that takes the connection and never answers (ratios), and the papers one sender sends per
// second. Starts a PostgreSQL cluster of its own (scripts/pg-test-server) and removes it after.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "answer_store.h"
#include "class_admin.h"
#include "class_link.h"
#include "class_schema.h"
#include "class_sender.h"
#include "class_server.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kHandIns = 200;
constexpr int kSentPapers = 1000;

// k tells the papers apart: it shifts the drawing time by k ms and picks the second addend as k %
// 50. Papers 3 and 53 so hold the same sums but differ in drawnAtMs.
KeptPaper paper(int k) {
  KeptPaper p;
  p.dateLine = "2027年1月5日 08:00:00";
  p.drawnAtMs = 1'800'000'000'000 + k;
  p.handedInAtMs = p.drawnAtMs + 60'000;
  p.settings.questionCount = 40;
  p.settings.addEnabled = true;
  p.settings.addLimit = p.settings.subLimit = p.settings.mulLimit = p.settings.divLimit = "100";
  p.score = "95.00";
  for (int row = 1; row <= 40; ++row) {
    KeptAnswer a;
    a.position = row;
    a.question = std::to_string(row) + "＋" + std::to_string(k % 50) + "＝";
    // Row 7 of paper 53 asks 7＋3＝ and is answered 10.
    a.answer = a.typed = std::to_string(row + k % 50);
    a.right = true;
    a.firstKeyMs = row * 1500;
    a.lastKeyMs = row * 1500 + 300;
    p.answers.push_back(a);
  }
  return p;
}

// Milliseconds per hand-in: the paper kept, then the sender (if any) woken, as 交卷 does.
double handIns(const fs::path& folder, bool joined) {
  std::unique_ptr<classroom::ClassSender> sender;
  if (joined) sender = std::make_unique<classroom::ClassSender>(folder);
  AnswerStore store(answerStoreBeside(folder));
  // The clock starts once the sender and the store are built, so their setup stays out of the
  // figure. Their destructors run after the return value is computed and stay out too.
  const auto start = Clock::now();
  for (int k = 0; k < kHandIns; ++k) {
    // The paper is kept before the wake, so that it is already in the store when the sender is
    // told to look.
    store.keep(paper(k));
    if (sender) sender->wake();
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kHandIns;
}

// Splits at the first '=', so a value may hold more of them. Lines without one are skipped, a
// repeated key keeps its last value, and a file that can't be opened gives an empty map.
std::map<std::string, std::string> readEnv(const fs::path& file) {
  std::map<std::string, std::string> env;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (const auto eq = line.find('='); eq != std::string::npos)
      env[line.substr(0, eq)] = line.substr(eq + 1);
  return env;
}

}  // namespace

int main() {
  // The process id in the name gives runs at the same time a folder each.
  const fs::path root = fs::temp_directory_path() / ("slb-bench-class-" + std::to_string(getpid()));
  fs::create_directories(root);
  const std::string script = std::string(SLB_SOURCE_DIR) + "/scripts/pg-test-server";
  if (std::system((script + " start " + (root / "pg").string() + " >/dev/null").c_str()) != 0)
    return 1;
  auto env = readEnv(root / "pg" / "pg.env");
  // libpq takes passwords from the file PGPASSFILE names instead of the user's own ~/.pgpass. Set
  // before the first connection, it keeps this run's entries under root, where they go with the
  // folder.
  setenv("PGPASSFILE", (root / "pgpass").c_str(), 1);
  const std::string admin = "host=" + env["PGHOST"] + " port=" + env["PGPORT"] + " user=postgres";

  // The server that never answers: a socket that listens and never reads.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  // The port was left 0, so the kernel picks a free one and getsockname reads it back for the link
  // file below. Nothing calls accept: listen is enough for the kernel to complete a client's
  // connection, after which the client waits for a reply.
  if (bind(silent, reinterpret_cast<sockaddr*>(&at), size) != 0 || listen(silent, 16) != 0 ||
      getsockname(silent, reinterpret_cast<sockaddr*>(&at), &size) != 0)
    return 1;

  int status = 0;
  try {
    auto connection = classroom::connect(admin);
    classroom::init(*connection, "bench");
    classroom::PublicAddress where;
    where.host = "127.0.0.1";
    // One folder per measurement, so no store holds papers of another. "none" gets no link to a
    // class.
    for (const char* name : {"none", "up", "silent", "sent"}) fs::create_directories(root / name);
    for (const char* name : {"up", "sent"}) {
      classroom::joinClass(root / name, classroom::addPupil(*connection, "bench", name, where),
                           classroom::passwordFile(), 0);
    }
    // The temporary stream closes at the end of this statement, so the link is on disk before
    // handIns reads the folder.
    std::ofstream(root / "silent" / classroom::kLinkFileName)
        << "[班级]\n连接=host=127.0.0.1 port=" << ntohs(at.sin_port)
        << " user=x dbname=d sslmode=disable\n加入时间=0\n";

    const double none = handIns(root / "none", false);
    const double up = handIns(root / "up", true);
    const double away = handIns(root / "silent", true);
    std::printf("hand-in, no class          %8.3f ms\n", none);
    std::printf("hand-in, server up         %8.3f ms  (%.2f× no class)\n", up, up / none);
    std::printf("hand-in, server not answering %5.3f ms  (%.2f× no class)\n", away, away / none);

    {
      // The block closes this store before sendUnsent works on the folder, and keeps the writing
      // out of the timed part.
      AnswerStore store(answerStoreBeside(root / "sent"));
      for (int k = 0; k < kSentPapers; ++k) store.keep(paper(k));
    }
    const auto start = Clock::now();
    const classroom::SendResult sent = classroom::sendUnsent(root / "sent");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("sent %d papers of 40 answers in %.2f s: %.0f papers/s\n", sent.sent, seconds,
                sent.sent / seconds);
  } catch (const std::exception& e) {
    // A failure is only noted here, so the socket, the server and the folder are still cleared up
    // below.
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  close(silent);
  // The server was started on a folder under root, so it is stopped before root is deleted.
  std::system((script + " stop " + (root / "pg").string()).c_str());
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}
