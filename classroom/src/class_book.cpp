/*
 * Reads a class's papers from PostgreSQL and turns them into the teacher's figures, or into whole
 * papers for one pupil. readClassBook runs its queries in one read-only transaction and in a fixed
 * order: readPupils fills book.pupils, then a map from login to pointers into that vector is
 * built, and readLastPapers and readMistakes add their figures through it. readFacts and
 * readCommonMistakes fill their own lists and do not need the map. Counting that SQL does not do
 * is left to the same fluency and mistake book code that works on kept papers.
 */
#include "class_book.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <pqxx/pqxx>

#include "class_error.h"
#include "class_server.h"
#include "fact_map.h"
#include "fluency.h"
#include "local_day.h"
#include "mistake_book.h"

namespace classroom {
namespace {

constexpr const char* kNoSuchClass = "没有这个班级，或这个登录不是它的老师：";
constexpr int kWeekDays = 7;
constexpr int kLearnedDays = 30;
// Used for the rolling week: 7 × 86,400,000 = 604,800,000 ms back from now, whatever the local
// calendar says. Spans counted in calendar days go through LocalDay instead.
constexpr std::int64_t kDayMs = 86'400'000;

// A timestamp as ms since 1970 (the papers keep what the child's clock said, to the ms).
#define SLB_MS(x) "floor(extract(epoch FROM " x ") * 1000)::bigint"

std::int64_t msOf(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// The first moment of a local calendar day, as ms since 1970.
std::int64_t dayStartMs(LocalDay day) {
  const std::chrono::year_month_day ymd{day};
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0: 1 March 2024 becomes 124, 2 and 1.
  tm.tm_year = static_cast<int>(ymd.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
  // Lets mktime find out whether summer time holds on that day; a fixed 0 or 1 could move the
  // start by an hour.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

// as<>() throws on NULL, so the null test has to come first.
std::optional<std::int64_t> optionalInt(const pqxx::field& f) {
  if (f.is_null()) return std::nullopt;
  return f.as<std::int64_t>();
}

std::optional<double> optionalDouble(const pqxx::field& f) {
  if (f.is_null()) return std::nullopt;
  return f.as<double>();
}

// `from` is the index at which SLB_ANSWER_COLUMNS starts in the caller's SELECT: 3 in
// readLastPapers, 1 in pupilPapers. The offsets 0 to 7 follow the order of that macro, so a column
// added or moved there must be changed here too.
KeptAnswer answerOf(const pqxx::row& r, int from) {
  KeptAnswer a;
  a.position = r[from].as<int>();
  a.question = r[from + 1].as<std::string>();
  a.answer = r[from + 2].as<std::string>();
  a.typed = r[from + 3].as<std::string>();
  a.right = r[from + 4].as<bool>();
  a.firstKeyMs = optionalInt(r[from + 5]);
  a.lastKeyMs = optionalInt(r[from + 6]);
  // Stored as the number of the enumerator, so renumbering QuestionForm would change the meaning
  // of rows already on the server.
  a.form = static_cast<QuestionForm>(r[from + 7].as<int>());
  return a;
}

// The query that uses this must give the answers table the alias `a`.
#define SLB_ANSWER_COLUMNS                                                                    \
  "a.position, a.question, a.answer, a.typed, a.right_answer, a.first_key_ms, a.last_key_ms," \
  " a.form"

// The pupils with their last paper (the last drawn, as the family page takes it) and the week.
void readPupils(pqxx::transaction_base& t, ClassBook& book, std::int64_t weekFromMs) {
  // LEFT JOIN LATERAL … ON true keeps a pupil without papers: the `last` columns are then NULL and
  // week.n is 0. A score that is no plain number turns into NULL, which avg skips but count does
  // not: scores of 90, 100 and a word give n = 3 and a mean of 95. The id breaks ties between
  // papers drawn at the same moment.
  const pqxx::result rows = t.exec_params(
      "SELECT p.login, p.display_name, p.removed_at IS NOT NULL, " SLB_MS("last.handed_in_at")
      ", last.date_line, last.score, week.n, week.mean"
      " FROM suanlingbao.pupils p"
      " LEFT JOIN LATERAL (SELECT x.handed_in_at, x.date_line, x.score FROM suanlingbao.papers x"
      "   WHERE x.pupil = p.login ORDER BY x.drawn_at DESC, x.id DESC LIMIT 1) last ON true"
      " LEFT JOIN LATERAL (SELECT count(*) AS n, avg(CASE WHEN y.score ~ '^[0-9]+(\\.[0-9]+)?$'"
      "   THEN y.score::float8 END) AS mean FROM suanlingbao.papers y WHERE y.pupil = p.login"
      "   AND y.drawn_at > timestamptz 'epoch' + $2::bigint * interval '1 millisecond') week"
      "   ON true"
      " WHERE p.class = $1 ORDER BY p.display_name, p.login",
      book.className, weekFromMs);
  for (const pqxx::row& r : rows) {
    ClassPupil p;
    p.login = r[0].as<std::string>();
    p.name = r[1].as<std::string>();
    p.removed = r[2].as<bool>();
    p.lastHandedInAtMs = optionalInt(r[3]);
    if (!r[4].is_null()) p.lastDateLine = r[4].as<std::string>();
    if (!r[5].is_null()) p.lastScore = r[5].as<std::string>();
    p.papersThisWeek = r[6].as<long long>();
    p.meanScoreThisWeek = optionalDouble(r[7]);
    book.pupils.push_back(std::move(p));
  }
}

// Digits correct per minute of each pupil's last paper: fluency's own count over its answers.
void readLastPapers(pqxx::transaction_base& t, ClassBook& book,
                    std::map<std::string, ClassPupil*>& byLogin) {
  // Picks the last paper by the same order as readPupils, drawn_at and then id. The two must stay
  // alike, or the speed would belong to another paper than the score beside it. A paper without
  // answers yields no row here, and digitsPerMinute is left untouched.
  const pqxx::result rows = t.exec_params(
      "SELECT x.pupil, x.minutes, x.seconds, " SLB_ANSWER_COLUMNS
      " FROM suanlingbao.pupils p"
      " CROSS JOIN LATERAL (SELECT y.id, y.pupil, y.minutes, y.seconds FROM suanlingbao.papers y"
      "   WHERE y.pupil = p.login ORDER BY y.drawn_at DESC, y.id DESC LIMIT 1) x"
      " JOIN suanlingbao.answers a ON a.paper_id = x.id"
      " WHERE p.class = $1 ORDER BY x.pupil, a.position",
      book.className);
  // One paper per pupil. Each row repeats the paper's minutes and seconds, so they are simply set
  // again, while the answers are appended in order of position.
  std::map<std::string, KeptPaper> last;
  for (const pqxx::row& r : rows) {
    KeptPaper& paper = last[r[0].as<std::string>()];
    paper.minutes = r[1].as<int>();
    paper.seconds = r[2].as<int>();
    paper.answers.push_back(answerOf(r, 3));
  }
  for (const auto& [login, paper] : last)
    if (const auto found = byLogin.find(login); found != byLogin.end())
      found->second->digitsPerMinute = digitsCorrectPerMinute(paper);
}

// Mistakes due and learned, as the mistake book counts them. A question's place in the book
// depends only on its answers from its last wrong one on, so the server sends just those (of the
// rows tried: up to the last one typed in), and each is taken in the book's own order.
void readMistakes(pqxx::transaction_base& t, std::map<std::string, ClassPupil*>& byLogin,
                  const std::string& className, std::chrono::system_clock::time_point now) {
  // `upto` is the last position with something typed. If 1, 2 and 4 of ten rows were typed in,
  // rows 1 to 4 count, the blank third among them, and 5 to 10 do not. On a paper with nothing
  // typed it is NULL, the comparison fails and no row passes. DISTINCT ON keeps the first row of
  // each pupil and question, which the descending order makes the latest wrong one. Of wrong,
  // right, wrong, right, the last two are sent; a question never answered wrong is not sent at
  // all.
  const pqxx::result rows = t.exec_params(
      "WITH tried AS (SELECT paper_id, max(position) FILTER (WHERE typed <> '') AS upto"
      "   FROM suanlingbao.answers WHERE class = $1 GROUP BY paper_id),"
      " a AS (SELECT a.pupil, a.question, a.right_answer, p.handed_in_at, a.paper_id, a.position"
      "   FROM suanlingbao.answers a JOIN tried t ON t.paper_id = a.paper_id"
      "   JOIN suanlingbao.papers p ON p.id = a.paper_id"
      "   WHERE a.class = $1 AND a.question <> '' AND a.position <= t.upto),"
      " last_wrong AS (SELECT DISTINCT ON (pupil, question) pupil, question, handed_in_at,"
      "   paper_id, position FROM a WHERE NOT right_answer"
      "   ORDER BY pupil, question, handed_in_at DESC, paper_id DESC, position DESC)"
      " SELECT a.pupil, a.question, a.right_answer, " SLB_MS("a.handed_in_at")
      " FROM a JOIN last_wrong w ON w.pupil = a.pupil AND w.question = a.question"
      " WHERE (a.handed_in_at, a.paper_id, a.position) >= (w.handed_in_at, w.paper_id, w.position)"
      " ORDER BY a.pupil, a.question, a.handed_in_at, a.paper_id, a.position",
      className);
  const LocalDay today = localDay(now);
  // The bound itself is left out by the > below: on 31 March it is 1 March, so a question learned
  // on 2 March counts and one learned on 1 March does not.
  const LocalDay monthAgo = today - std::chrono::days(kLearnedDays);
  // Adds one finished question to its pupil. It counts as due from its due day onwards, or as
  // learned if it left the book within the window; a track that fits neither adds nothing.
  auto count = [&](const std::string& login, const MistakeTrack& track) {
    const auto found = byLogin.find(login);
    if (found == byLogin.end()) return;
    if (track.inBook && track.due <= today) ++found->second->mistakesDue;
    if (!track.inBook && track.learnedOn && *track.learnedOn > monthAgo)
      ++found->second->learnedThisMonth;
  };
  std::string login;
  std::string question;
  MistakeTrack track;
  // Reused for each row with only `right` filled in; the other fields keep their defaults, so a
  // track must not depend on them here.
  KeptAnswer answer;
  for (const pqxx::row& r : rows) {
    // Rows arrive sorted by pupil and question, so a change in either means the previous track is
    // complete. It is counted, and a fresh one started. The order within a pair matters as well,
    // because take() is fed the answers from oldest to newest.
    if (r[0].c_str() != login || r[1].c_str() != question) {
      // The login is empty only before the first row, when there is no track to count yet.
      if (!login.empty()) count(login, track);
      login = r[0].as<std::string>();
      question = r[1].as<std::string>();
      track = MistakeTrack{};
    }
    answer.right = r[2].as<bool>();
    const auto ms = r[3].as<std::int64_t>();
    track.take(answer, localDay(ms), ms);
  }
  // No later row closes the last pair, so it is counted here. With no rows at all the login is
  // still empty and nothing happens.
  if (!login.empty()) count(login, track);
}

// Each question of the last 30 days across the class: who got it wrong, and its median time,
// timed as fluency times an answer (from the answer finished before it).
void readFacts(pqxx::transaction_base& t, ClassBook& book, std::int64_t monthFromMs) {
  // An answer's time runs from the previous last key in the same paper, whatever question that
  // was: last keys at 4000 and 9000 ms give 4 and 5 seconds. That is why the window runs over
  // whole papers before the grouping by question. The first answer is measured from 0, but has no
  // time if its first key is at 0. Answers without a time still count as answers; percentile_cont
  // skips them, and takes the middle of the rest: 3 for 2 and 4 seconds.
  const pqxx::result rows = t.exec_params(
      "WITH recent AS (SELECT id FROM suanlingbao.papers WHERE class = $1"
      "   AND handed_in_at >= timestamptz 'epoch' + $2::bigint * interval '1 millisecond'),"
      " timed AS (SELECT a.pupil, a.question, a.right_answer,"
      "   CASE WHEN a.last_key_ms IS NULL THEN NULL"
      "        WHEN row_number() OVER w = 1 AND a.first_key_ms = 0 THEN NULL"
      "        ELSE (a.last_key_ms - coalesce(lag(a.last_key_ms) OVER w, 0)) / 1000.0 END"
      "     AS seconds"
      "   FROM suanlingbao.answers a JOIN recent r ON r.id = a.paper_id"
      "   WINDOW w AS (PARTITION BY a.paper_id ORDER BY a.last_key_ms NULLS LAST, a.position))"
      " SELECT question, count(DISTINCT pupil),"
      "   count(DISTINCT pupil) FILTER (WHERE NOT right_answer), count(*),"
      "   percentile_cont(0.5) WITHIN GROUP (ORDER BY seconds)"
      " FROM timed GROUP BY question",
      book.className, monthFromMs);
  for (const pqxx::row& r : rows) {
    ClassFact f;
    f.question = r[0].as<std::string>();
    if (!factCellOf(f.question)) continue;  // the fact map's facts only
    f.pupils = r[1].as<long long>();
    f.pupilsWrong = r[2].as<long long>();
    f.answers = r[3].as<long long>();
    // Empty when none of the question's answers could be timed.
    f.medianSeconds = optionalDouble(r[4]);
    book.facts.push_back(std::move(f));
  }
  // The question's text settles equal shares, so the order does not change from one reading to the
  // next.
  std::sort(book.facts.begin(), book.facts.end(), [](const ClassFact& a, const ClassFact& b) {
    if (a.shareWrong() != b.shareWrong()) return a.shareWrong() > b.shareWrong();
    return a.question < b.question;
  });
}

void readCommonMistakes(pqxx::transaction_base& t, ClassBook& book, std::int64_t weekFromMs) {
  // Rows with nothing typed are left out, so a skipped question is not a common mistake. `answer`
  // is the paper's own answer, not what the child typed, so different wrong entries add up under
  // one question. The 4 in ORDER BY is the fourth column: of two questions missed equally often,
  // the one missed by more pupils comes first.
  const pqxx::result rows = t.exec_params(
      "SELECT a.question, a.answer, count(*) AS times, count(DISTINCT a.pupil)"
      " FROM suanlingbao.papers p JOIN suanlingbao.answers a ON a.paper_id = p.id"
      " WHERE p.class = $1"
      "   AND p.handed_in_at > timestamptz 'epoch' + $2::bigint * interval '1 millisecond'"
      "   AND NOT a.right_answer AND a.typed <> ''"
      " GROUP BY a.question, a.answer ORDER BY times DESC, 4 DESC, a.question LIMIT $3",
      book.className, weekFromMs, static_cast<long long>(kCommonMistakesShown));
  for (const pqxx::row& r : rows) {
    book.commonMistakes.push_back({r[0].as<std::string>(), r[1].as<std::string>(),
                                   r[2].as<long long>(), r[3].as<long long>()});
  }
}

void checkClassVisible(pqxx::transaction_base& t, const std::string& className) {
  // No row can mean either of the two cases in the message; the query cannot tell them apart.
  if (t.exec_params("SELECT FROM suanlingbao.classes WHERE name = $1", className).empty())
    throw ClassError(kNoSuchClass + className);
}

}  // namespace

ClassBook readClassBook(pqxx::connection_base& teacher, const std::string& className,
                        std::chrono::system_clock::time_point now) {
  return guarded([&] {
    ClassBook book;
    book.className = className;
    // Read-only and never committed: leaving the scope ends it, and there is nothing to save. SET
    // LOCAL ends with it, so the connection gets its own work_mem back.
    pqxx::read_transaction t(teacher);
    // The mistakes' sort of a year of answers fits in memory with this, not in files on disk.
    t.exec("SET LOCAL work_mem = '32MB'");
    // Before the other reads, because an unknown class would otherwise look like a class without
    // pupils.
    checkClassVisible(t, className);
    const std::int64_t weekFromMs = msOf(now) - kWeekDays * kDayMs;
    readPupils(t, book, weekFromMs);
    // The pointers lead into book.pupils, so nothing may be added to that vector or sorted in it
    // once the map is built.
    std::map<std::string, ClassPupil*> byLogin;
    for (ClassPupil& p : book.pupils) byLogin[p.login] = &p;
    readLastPapers(t, book, byLogin);
    readMistakes(t, byLogin, className, now);
    // Today is one of the days, hence the - 1: a span of three days read on the 10th starts at
    // local midnight of the 8th.
    readFacts(t, book, dayStartMs(localDay(now) - std::chrono::days(kFiguresDays - 1)));
    readCommonMistakes(t, book, weekFromMs);
    return book;
  });
}

std::vector<KeptPaper> pupilPapers(pqxx::connection_base& teacher, const std::string& className,
                                   const std::string& login) {
  return guarded([&] {
    pqxx::read_transaction t(teacher);
    checkClassVisible(t, className);
    const pqxx::result papers = t.exec_params(
        "SELECT id, date_line, " SLB_MS("drawn_at") ", " SLB_MS("handed_in_at")
        ", question_count, step_count, add_enabled, sub_enabled, mul_enabled, div_enabled,"
        " add_limit, sub_limit, mul_limit, div_limit, allow_negative, mode, score, minutes, seconds"
        " FROM suanlingbao.papers WHERE class = $1 AND pupil = $2 ORDER BY handed_in_at, id",
        className, login);
    std::vector<KeptPaper> out;
    // From a paper's id to its index in `out`. An index survives the vector growing, which a
    // pointer would not.
    std::map<std::int64_t, std::size_t> at;
    for (const pqxx::row& r : papers) {
      KeptPaper p;
      // The indexes 0 to 18 follow the SELECT list above, so a column put in the middle shifts all
      // those after it.
      p.id = r[0].as<std::int64_t>();
      p.dateLine = r[1].as<std::string>();
      p.drawnAtMs = r[2].as<std::int64_t>();
      p.handedInAtMs = r[3].as<std::int64_t>();
      ExerciseSettings& s = p.settings;
      s.questionCount = r[4].as<int>();
      s.stepCount = r[5].as<int>();
      s.addEnabled = r[6].as<bool>();
      s.subEnabled = r[7].as<bool>();
      s.mulEnabled = r[8].as<bool>();
      s.divEnabled = r[9].as<bool>();
      s.addLimit = r[10].as<std::string>();
      s.subLimit = r[11].as<std::string>();
      s.mulLimit = r[12].as<std::string>();
      s.divLimit = r[13].as<std::string>();
      s.allowNegative = r[14].as<bool>();
      p.mode = static_cast<PaperMode>(r[15].as<int>());
      p.score = r[16].as<std::string>();
      p.minutes = r[17].as<int>();
      p.seconds = r[18].as<int>();
      // Taken before push_back, when the size is exactly the index this paper is about to get.
      at[p.id] = out.size();
      out.push_back(std::move(p));
    }
    // Sorted by paper id while `out` is sorted by time of handing in, so each row finds its paper
    // through `at`. Within a paper the positions ascend, which keeps the answers in order. A paper
    // without answers keeps an empty list, and an answer whose paper was not read above is
    // skipped.
    const pqxx::result answers =
        t.exec_params("SELECT a.paper_id, " SLB_ANSWER_COLUMNS
                      " FROM suanlingbao.answers a WHERE a.class = $1 AND a.pupil = $2"
                      " ORDER BY a.paper_id, a.position",
                      className, login);
    for (const pqxx::row& r : answers)
      if (const auto found = at.find(r[0].as<std::int64_t>()); found != at.end())
        out[found->second].answers.push_back(answerOf(r, 1));
    return out;
  });
}

}  // namespace classroom
