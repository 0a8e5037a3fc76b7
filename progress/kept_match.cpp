#include "kept_match.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "answer_store.h"
#include "fluency.h"

namespace {

// A kept paper's hand-in lies within this many paper blocks after its own: a log that lost it
// is not searched to its end for every such paper.
constexpr std::uint64_t kFarthest = 64;

std::vector<std::string> questionsOf(const KeptPaper& paper) {
  std::vector<std::string> questions;
  questions.reserve(paper.answers.size());
  for (const KeptAnswer& a : paper.answers) questions.push_back(a.question);
  return questions;
}

}  // namespace

std::vector<int> logPapersOf(const LogContents& log, const std::vector<KeptPaper>& kept) {
  // The draws of each date line and question list, in the order they were drawn; a draw handed
  // in twice has two kept papers.
  using Key = std::pair<std::string, std::vector<std::string>>;
  using Draws = std::map<std::int64_t, std::vector<int>>;
  std::map<Key, Draws> draws;
  for (std::size_t i = 0; i < kept.size(); ++i)
    // A paper entered from paper was never in the log.
    if (kept[i].mode != PaperMode::kOnPaper)
      draws[{kept[i].dateLine, questionsOf(kept[i])}][kept[i].drawnAtMs].push_back(
          static_cast<int>(i));

  // The log is written in time order, so its papers of one key take that key's draws in turn.
  std::map<Key, Draws::const_iterator> next;
  std::vector<int> paperOf(kept.size(), -1);
  for (std::size_t p = 0; p < log.papers.size(); ++p) {
    const LogPaper& paper = log.papers[p];
    Key key{paper.when.text(), log.questionsOf(paper)};
    const auto found = draws.find(key);
    if (found == draws.end()) continue;
    auto [it, fresh] = next.try_emplace(std::move(key), found->second.begin());
    if (it->second == found->second.end()) continue;
    for (const int k : it->second->second)
      paperOf[static_cast<std::size_t>(k)] = static_cast<int>(p);
    ++it->second;
  }
  return paperOf;
}

std::vector<int> keptHandIns(const LogContents& log, const std::vector<KeptPaper>& kept) {
  const std::vector<int> paperOf = logPapersOf(log, kept);
  // Taken in the order they were handed in, each kept paper finds its block soon after its draw.
  std::vector<std::size_t> order(kept.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return kept[a].handedInAtMs < kept[b].handedInAtMs;
  });
  std::vector<int> known(log.handIns.size(), -1);
  for (const std::size_t k : order) {
    const int p = paperOf[k];
    if (p < 0) continue;
    double score = 0;
    const std::string& text = kept[k].score;
    if (std::from_chars(text.data(), text.data() + text.size(), score).ec != std::errc()) continue;
    const auto from = std::partition_point(
        log.handIns.begin(), log.handIns.end(),
        [p](const LogHandIn& h) { return h.papersBefore <= static_cast<std::uint64_t>(p); });
    for (auto h = from; h != log.handIns.end(); ++h) {
      if (h->papersBefore > static_cast<std::uint64_t>(p) + kFarthest) break;
      const auto i = static_cast<std::size_t>(h - log.handIns.begin());
      if (known[i] >= 0) continue;
      if (std::abs(h->score - score) > 0.0051) continue;
      if (h->hasTime() && (h->minutes != kept[k].minutes || h->seconds != kept[k].seconds))
        continue;
      known[i] = p;
      break;
    }
  }
  return known;
}

std::vector<int> matchKeptPapers(const LogContents& log, const std::vector<KeptPaper>& kept) {
  // A draw handed in twice has two kept papers, of which the first counts.
  const std::vector<int> paperOf = logPapersOf(log, kept);
  std::vector<int> match(log.papers.size(), -1);
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const int p = paperOf[k];
    if (p >= 0 && match[static_cast<std::size_t>(p)] < 0)
      match[static_cast<std::size_t>(p)] = static_cast<int>(k);
  }
  return match;
}

QString answerStoreBeside(const QString& logOrFolder) {
  const std::filesystem::path store =
      ::answerStoreBeside(std::filesystem::path(QFile::encodeName(logOrFolder).toStdString()));
  return QFileInfo(QFile::decodeName(store.c_str())).absoluteFilePath();
}

KeptFigures keptFigures(const KeptPaper& paper) {
  KeptFigures f;
  for (const KeptAnswer& a : paper.answers)
    if (!a.right) ++f.wrong;
  f.digitsPerMinute = digitsCorrectPerMinute(paper);
  f.review = paper.mode == PaperMode::kReview;
  f.daily = paper.mode == PaperMode::kDaily;
  f.onPaper = paper.mode == PaperMode::kOnPaper;
  return f;
}

const KeptPaper* KeptDetails::paperOf(int logPaper) const {
  if (logPaper < 0 || static_cast<std::size_t>(logPaper) >= match.size()) return nullptr;
  const int k = match[static_cast<std::size_t>(logPaper)];
  if (k < 0) return nullptr;
  const auto i = static_cast<std::size_t>(k);
  return i < store.papers.size() ? &store.papers[i] : &store.setAside[i - store.papers.size()];
}

const KeptFigures* KeptDetails::figuresOf(int logPaper) const {
  if (logPaper < 0 || static_cast<std::size_t>(logPaper) >= figures.size()) return nullptr;
  const auto& f = figures[static_cast<std::size_t>(logPaper)];
  return f ? &*f : nullptr;
}

KeptDetails keptDetails(LogContents& log, StoreContents store) {
  KeptDetails d;
  d.store = std::move(store);
  // The papers set aside still say which hand-in is whose: matched with the others, then put
  // apart again behind them.
  std::vector<KeptPaper>& papers = d.store.papers;
  const auto counted = static_cast<std::ptrdiff_t>(papers.size());
  std::move(d.store.setAside.begin(), d.store.setAside.end(), std::back_inserter(papers));
  d.store.setAside.clear();
  pairHandIns(log, keptHandIns(log, papers));
  d.match = matchKeptPapers(log, papers);
  d.figures.resize(d.match.size());
  for (std::size_t p = 0; p < d.match.size(); ++p)
    if (d.match[p] >= 0) d.figures[p] = keptFigures(papers[static_cast<std::size_t>(d.match[p])]);
  // The papers entered from paper are in no log: listed from the store alone, behind the log's.
  for (std::size_t k = 0; k < papers.size(); ++k)
    if (papers[k].mode == PaperMode::kOnPaper) {
      const KeptPaper& paper = papers[k];
      LogHandIn handIn;
      std::from_chars(paper.score.data(), paper.score.data() + paper.score.size(), handIn.score);
      if (paper.minutes > 0) {
        handIn.minutes = paper.minutes;
        handIn.seconds = 0;
      }
      const LogTime when = parseLogDate(paper.dateLine, utf8LogWords())
                               .value_or(LogTime::localAt(std::chrono::system_clock::time_point(
                                   std::chrono::milliseconds(paper.handedInAtMs))));
      appendOffLogPaper(log, when, questionsOf(paper), handIn);
      d.match.push_back(static_cast<int>(k));
      d.figures.push_back(keptFigures(paper));
    }
  std::move(papers.begin() + counted, papers.end(), std::back_inserter(d.store.setAside));
  papers.erase(papers.begin() + counted, papers.end());

  const SetAsideMarks& marks = d.store.marks;
  if (!marks.keys.empty())
    for (LogPaper& paper : log.papers) {
      const std::string dateLine = paper.when.text();
      paper.setAside =
          marks.mayHold(dateLine) && marks.contains(setAsideKey(dateLine, log.questionsOf(paper)));
    }
  return d;
}
