/*
 * Takes both numbers at the same `now`: mistakes by rebuilding the book from every paper, papers
 * by comparing local days.
 */
#include "today.h"

#include <algorithm>

#include "local_day.h"
#include "mistake_book.h"

Today today(const std::vector<KeptPaper>& papers, std::chrono::system_clock::time_point now) {
  const LocalDay day = localDay(now);
  Today t;
  t.mistakesDue = buildMistakeBook(papers, now).dueCount;
  t.papersHandedIn =
      static_cast<int>(std::count_if(papers.begin(), papers.end(), [day](const KeptPaper& p) {
        return localDay(p.handedInAtMs) == day;
      }));
  return t;
}
