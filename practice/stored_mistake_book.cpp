#include "stored_mistake_book.h"

#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Walked {
  std::mutex mutex;  // one reader brings it up to date at a time
  std::optional<std::pair<dev_t, ino_t>> file;
  MistakeWalk walk;
  std::int64_t lastId = 0;         // of the last paper walked
  std::int64_t papers = 0;         // walked so far, those set aside with them
  std::set<std::string> setAside;  // the marks the walk left out
  // the last paper walked as it was kept, to tell it from another store's paper of the same id
  std::int64_t lastDrawnAtMs = 0;
  std::int64_t lastHandedInAtMs = 0;

  // A paper read, counted or set aside: the last one is the one with the highest id.
  void passed(const KeptPaper& paper) {
    if (paper.id > lastId) {
      lastId = paper.id;
      lastDrawnAtMs = paper.drawnAtMs;
      lastHandedInAtMs = paper.handedInAtMs;
    }
    ++papers;
  }

  void restart() {
    file.reset();
    walk = MistakeWalk();
    lastId = 0;
    papers = 0;
    setAside.clear();
    lastDrawnAtMs = 0;
    lastHandedInAtMs = 0;
  }
};

struct Walks {
  std::mutex mutex;
  std::map<std::filesystem::path, std::shared_ptr<Walked>> stores;
  std::vector<std::future<void>> preparing;  // waited for at exit by their destructors
};

Walks& walks() {
  static Walks w;
  return w;
}

std::shared_ptr<Walked> walkedOf(const std::filesystem::path& store) {
  std::error_code ec;
  std::filesystem::path key = std::filesystem::absolute(store, ec).lexically_normal();
  if (ec) key = store;
  Walks& w = walks();
  const std::lock_guard lock(w.mutex);
  auto& walked = w.stores[key];
  if (!walked) walked = std::make_shared<Walked>();
  return walked;
}

std::optional<std::pair<dev_t, ino_t>> identityOf(const std::filesystem::path& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return std::nullopt;
  return std::pair(st.st_dev, st.st_ino);
}

StoredBook upToDate(Walked& w, const std::filesystem::path& store,
                    std::chrono::system_clock::time_point now) {
  const auto file = identityOf(store);
  if (file != w.file)
    w.restart();  // a store replaced, deleted or made since: walked from the start
  StoreContents read = readAnswerStore(store, w.lastId);
  // Papers gone or replaced under the same name (a store copied over this one keeps its inode),
  // or set aside or counted again since: only a walk of everything says what it holds.
  const bool sameWalked = read.papersUpTo == w.papers && read.afterDrawnAtMs == w.lastDrawnAtMs &&
                          read.afterHandedInAtMs == w.lastHandedInAtMs &&
                          read.marks.keys == w.setAside;
  if (read.problem == StoreProblem::kNone && w.lastId > 0 && !sameWalked) {
    w.restart();
    read = readAnswerStore(store, 0);
  }
  if (read.problem != StoreProblem::kNone) {
    w.restart();
    return {buildMistakeBook({}, now), read.problem, read.message};
  }
  w.file = file;
  w.setAside = read.marks.keys;
  for (const KeptPaper& paper : read.papers) {
    w.walk.add(paper);
    w.passed(paper);
  }
  for (const KeptPaper& paper : read.setAside) w.passed(paper);
  return {w.walk.bookAt(now), StoreProblem::kNone, {}};
}

}  // namespace

StoredBook readStoredMistakes(const std::filesystem::path& store,
                              std::chrono::system_clock::time_point now) {
  const std::shared_ptr<Walked> walked = walkedOf(store);
  const std::lock_guard lock(walked->mutex);
  return upToDate(*walked, store, now);
}

void prepareStoredMistakes(const std::filesystem::path& store) {
  auto walked = walkedOf(store);
  Walks& w = walks();
  const std::lock_guard lock(w.mutex);
  w.preparing.push_back(std::async(std::launch::async, [walked, store] {
    try {
      const std::lock_guard lock(walked->mutex);
      (void)upToDate(*walked, store, std::chrono::system_clock::now());
    } catch (...) {
      // The press reads it again and says what went wrong.
    }
  }));
}
