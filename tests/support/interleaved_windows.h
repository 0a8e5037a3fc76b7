// Several 算灵宝 windows in one folder, as the log and the store see them: each window draws a
// paper, now and then draws again without handing in, hands in after a while, and starts anew;
// their blocks land in the log in the order of the moments they were written.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "generator.h"
#include "kept_answers.h"
#include "log_format.h"
#include "random_source.h"

struct InterleavedWindows {
  QString log;                  // the log's text, LF line ends
  std::vector<KeptPaper> kept;  // what the store keeps of each hand-in, in hand-in order
  // Per paper in file order: "N: <score × 100>@m:ss" for each of its hand-ins, or "N: -".
  QStringList handIns;
};

// windows.size() windows, the i-th drawing papers of windows[i] questions, each `papers` papers.
inline InterleavedWindows interleavedWindows(RandomSource& random, const std::vector<int>& windows,
                                             int papers) {
  struct Event {
    std::int64_t at;  // wall seconds
    std::size_t order;
    int paper;  // index among all papers drawn
    bool handIn;
    int right = 0;
    std::int64_t used = 0;  // seconds on the clock
  };
  struct Drawn {
    std::int64_t at;
    int questions;
  };
  std::vector<Event> events;
  std::vector<Drawn> drawn;
  const std::int64_t start = LogTime::fromCivil(2024, 3, 8, 8, 0, 0).wallSeconds();
  for (const int questions : windows) {
    std::int64_t at = start + random.rnd(120);
    for (int p = 0; p < papers; ++p) {
      const bool abandoned = random.rnd(5) == 0;
      events.push_back({at, events.size(), static_cast<int>(drawn.size()), false});
      drawn.push_back({at, questions});
      if (abandoned) {
        at += 2 + random.rnd(30);
        continue;
      }
      // Right answers that only this question count can score, so the log tells the windows apart
      // when their counts differ.
      const int right = 1 + static_cast<int>(random.rnd(questions - 1));
      const std::int64_t used = 20 + random.rnd(600);
      events.push_back(
          {at + used, events.size(), static_cast<int>(drawn.size()) - 1, true, right, used});
      at += used + 1 + random.rnd(40);
    }
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.at < b.at; });

  InterleavedWindows out;
  std::vector<int> fileIndex(drawn.size(), -1);
  std::vector<QStringList> handIns;
  for (const Event& e : events) {
    const Drawn& d = drawn[static_cast<std::size_t>(e.paper)];
    if (!e.handIn) {
      fileIndex[static_cast<std::size_t>(e.paper)] = static_cast<int>(handIns.size());
      handIns.emplace_back();
      out.log += QString::fromStdString(LogTime(d.at).text()) + '\n';
      for (int q = 1; q <= d.questions; ++q)
        out.log += QStringLiteral("%1＋%2＝\n").arg(e.paper).arg(q);
      out.log += '\n';
      continue;
    }
    const std::string score = formatScore(100.0 * e.right / d.questions);
    const int minutes = static_cast<int>(e.used / 60), seconds = static_cast<int>(e.used % 60);
    out.log += QStringLiteral("成绩:%1\n用时:%2分%3秒\n\n")
                   .arg(QString::fromStdString(score))
                   .arg(minutes)
                   .arg(seconds);
    handIns[static_cast<std::size_t>(fileIndex[static_cast<std::size_t>(e.paper)])]
        << QStringLiteral("%1@%2:%3")
               .arg(qRound(std::stod(score) * 100))
               .arg(minutes)
               .arg(seconds, 2, 10, QChar('0'));

    KeptPaper k;
    k.dateLine = LogTime(d.at).text();
    k.drawnAtMs = d.at * 1000 + e.paper % 1000;
    k.handedInAtMs = e.at * 1000;
    k.settings.questionCount = d.questions;
    k.score = score;
    k.minutes = minutes;
    k.seconds = seconds;
    for (int q = 1; q <= d.questions; ++q) {
      KeptAnswer a;
      a.position = q;
      a.question = std::to_string(e.paper) + "＋" + std::to_string(q) + "＝";
      a.answer = std::to_string(e.paper + q);
      a.typed = q <= e.right ? a.answer : "";
      a.right = q <= e.right;
      k.answers.push_back(std::move(a));
    }
    out.kept.push_back(std::move(k));
  }
  for (std::size_t p = 0; p < handIns.size(); ++p)
    out.handIns << QStringLiteral("%1: %2").arg(p).arg(handIns[p].isEmpty() ? QStringLiteral("-")
                                                                            : handIns[p].join(' '));
  return out;
}

// The same per paper of a log as read: "N: <score × 100>@m:ss ..." or "N: -".
template <typename Log>
QStringList handInsOf(const Log& log) {
  QStringList out;
  for (std::size_t p = 0; p < log.papers.size(); ++p) {
    QStringList h;
    for (const auto& handIn : log.papers[p].handIns)
      h << QStringLiteral("%1@%2:%3")
               .arg(qRound(handIn.score * 100))
               .arg(handIn.minutes)
               .arg(handIn.seconds, 2, 10, QChar('0'));
    out << QStringLiteral("%1: %2").arg(p).arg(h.isEmpty() ? QStringLiteral("-") : h.join(' '));
  }
  return out;
}
