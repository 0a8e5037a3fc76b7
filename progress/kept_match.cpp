#include "kept_match.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <string>
#include <utility>

#include "fluency.h"

namespace {

const QString kStoreName = QStringLiteral("答题记录.sqlite");

std::vector<std::string> questionsOf(const KeptPaper& paper) {
  std::vector<std::string> questions;
  questions.reserve(paper.answers.size());
  for (const KeptAnswer& a : paper.answers) questions.push_back(a.question);
  return questions;
}

}  // namespace

std::vector<int> matchKeptPapers(const LogContents& log, const std::vector<KeptPaper>& kept) {
  // The draws of each date line and question list, in the order they were drawn; a draw handed
  // in twice has two kept papers, of which the first counts.
  using Key = std::pair<std::string, std::vector<std::string>>;
  std::map<Key, std::map<std::int64_t, int>> draws;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    auto& byDrawTime = draws[{kept[i].dateLine, questionsOf(kept[i])}];
    byDrawTime.try_emplace(kept[i].drawnAtMs, static_cast<int>(i));
  }

  // The log is written in time order, so its papers of one key take that key's draws in turn.
  std::map<Key, std::map<std::int64_t, int>::const_iterator> next;
  std::vector<int> match(log.papers.size(), -1);
  for (std::size_t p = 0; p < log.papers.size(); ++p) {
    const LogPaper& paper = log.papers[p];
    Key key{paper.when.text(), log.questionsOf(paper)};
    const auto found = draws.find(key);
    if (found == draws.end()) continue;
    auto [it, fresh] = next.try_emplace(std::move(key), found->second.begin());
    if (it->second == found->second.end()) continue;
    match[p] = it->second->second;
    ++it->second;
  }
  return match;
}

QString answerStoreBeside(const QString& logOrFolder) {
  const QFileInfo given(logOrFolder);
  const QDir folder = given.isDir() ? QDir(given.absoluteFilePath()) : given.absoluteDir();
  return folder.absoluteFilePath(kStoreName);
}

KeptFigures keptFigures(const KeptPaper& paper) {
  KeptFigures f;
  for (const KeptAnswer& a : paper.answers)
    if (!a.right) ++f.wrong;
  f.digitsPerMinute = digitsCorrectPerMinute(paper);
  f.review = paper.mode == PaperMode::kReview;
  return f;
}

const KeptPaper* KeptDetails::paperOf(int logPaper) const {
  if (logPaper < 0 || static_cast<std::size_t>(logPaper) >= match.size()) return nullptr;
  const int k = match[static_cast<std::size_t>(logPaper)];
  return k < 0 ? nullptr : &store.papers[static_cast<std::size_t>(k)];
}

const KeptFigures* KeptDetails::figuresOf(int logPaper) const {
  if (logPaper < 0 || static_cast<std::size_t>(logPaper) >= figures.size()) return nullptr;
  const auto& f = figures[static_cast<std::size_t>(logPaper)];
  return f ? &*f : nullptr;
}

KeptDetails keptDetails(const LogContents& log, StoreContents store) {
  KeptDetails d;
  d.store = std::move(store);
  d.match = matchKeptPapers(log, d.store.papers);
  d.figures.resize(d.match.size());
  for (std::size_t p = 0; p < d.match.size(); ++p)
    if (d.match[p] >= 0)
      d.figures[p] = keptFigures(d.store.papers[static_cast<std::size_t>(d.match[p])]);
  return d;
}
