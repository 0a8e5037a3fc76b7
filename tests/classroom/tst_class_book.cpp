// The class book against a real server: pupils hand their papers in with their own logins, and
// what the teacher reads agrees with what each child's own book computes from the same papers.
// The teacher of another class, and a pupil, read nothing of it.
#include <QtTest>
#include <algorithm>
#include <map>
#include <set>

#include "class_admin.h"
#include "class_book.h"
#include "class_error.h"
#include "class_papers.h"
#include "class_schema.h"
#include "class_server.h"
#include "class_test_server.h"
#include "class_year.h"
#include "fact_map.h"
#include "fluency.h"
#include "kept_paper.h"
#include "mistake_book.h"

namespace {

// Takes the value up to the next space, or to the end when none follows. In "user=ab password=cd",
// password is found at 8, so its value starts at 8 + 8 + 1 = 17 and gives "cd". The key must be in
// the line: npos would wrap to a small index and return some other part.
std::string field(const std::string& line, const std::string& key) {
  const auto at = line.find(key + "=") + key.size() + 1;
  return line.substr(at, line.find(' ', at) - at);
}

// Milliseconds since the epoch, to compare with the drawnAtMs and handedInAtMs of a paper.
std::int64_t msOf(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Takes its own copy because it sorts. An even count gives the mean of the middle two: {1, 2, 4,
// 9} gives (2 + 4) / 2 = 3. No values give nullopt, not 0.
std::optional<double> median(std::vector<double> v) {
  if (v.empty()) return std::nullopt;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

// Qt Test runs initTestCase first; it fills the database and the members below, and the other
// slots compare what the server returns with sent_. Those slots write nothing to the server, so
// they do not depend on each other's order.
class TestClassBook : public QObject {
  Q_OBJECT

  ClassServer server_;
  std::string db_;
  std::string cls_;
  std::string other_;
  // Lines as addTeacher and addPupil return them, holding the user= and password= that login()
  // picks out.
  std::string teacherLine_;
  std::string otherTeacherLine_;
  std::string pupilLine_;
  // The papers each pupil sent, by login, in the order they were handed in.
  std::map<std::string, std::vector<KeptPaper>> sent_;
  // Display name by login, for the pupils of both classes, whereas sent_ holds only those of cls_.
  std::map<std::string, std::string> names_;
  const std::chrono::system_clock::time_point now_ =
      std::chrono::system_clock::time_point(std::chrono::milliseconds(1'767'600'000'000));

  // Connects with the login named in the line, not as the administrator, so a test sees what that
  // person's rights allow.
  std::unique_ptr<pqxx::connection> login(const std::string& line) {
    return classroom::connect(server_.tcp(field(line, "user"), field(line, "password"), db_));
  }

  classroom::PublicAddress here() {
    classroom::PublicAddress where;
    where.host = "127.0.0.1";
    return where;
  }

 private slots:
  void initTestCase() {
    QString why;
    QVERIFY2(server_.open(&why), qPrintable(why));
    db_ = server_.freshDatabase();
    cls_ = ClassServer::unique("b");
    other_ = ClassServer::unique("o");
    auto admin = classroom::connect(server_.admin(db_));
    classroom::init(*admin, cls_);
    classroom::init(*admin, other_);
    teacherLine_ = *classroom::addTeacher(*admin, cls_, ClassServer::unique("t"), here());
    otherTeacherLine_ = *classroom::addTeacher(*admin, other_, ClassServer::unique("t"), here());
    // New on each run and printed, so that a failing run can be repeated with the same papers.
    const std::uint32_t seed = QRandomGenerator::system()->generate();
    qInfo("seed %u", seed);
    // 小明 every day for 60 days (mistakes learned and due), 小红 every 3 hours of the last
    // week, 小刚 nothing yet; a pupil of the other class beside them.
    const std::int64_t last = msOf(now_) - 3'600'000;
    // The newest paper is one hour before now_. Fifty papers have 49 gaps of 3 hours, 147 hours,
    // so 小红's oldest is 148 hours back and inside the week of 168; 小明's sixty days reach well past
    // the month.
    const struct {
      const char* name;
      bool here;
      int papers;
      std::int64_t every;
      int wrong;
    } pupils[] = {{"小明", true, 60, kClassDayMs, 15},
                  {"小红", true, 50, 3 * 3'600'000, 30},
                  {"小刚", true, 0, kClassDayMs, 0},
                  {"小强", false, 20, kClassDayMs, 20}};
    std::uint32_t n = 0;
    for (const auto& p : pupils) {
      const std::string line = classroom::addPupil(*admin, p.here ? cls_ : other_, p.name, here());
      // Keeps the first pupil added, 小明, who is in cls_; othersReadNothingOfTheClass needs a pupil
      // of that very class.
      if (pupilLine_.empty()) pupilLine_ = line;
      const std::string user = field(line, "user");
      names_[user] = p.name;
      auto conn = login(line);
      // Each pupil gets a seed of their own, so no two are given papers from the same one.
      auto papers = classPapers(p.papers, 20, last, p.every, seed + ++n, p.wrong);
      for (std::size_t i = 0; i < papers.size(); ++i)
        QVERIFY(classroom::sendPaper(*conn, user + "-" + std::to_string(i), papers[i]));
      // 小刚 gets an entry too, with an empty list, so sent_.size() is the number of pupils in cls_.
      // The other class stays out, and a row of it in the book would break the comparison.
      if (p.here) sent_[user] = std::move(papers);
    }
  }

  void eachPupilsFiguresAgreeWithTheirOwnBook() {
    auto teacher = login(teacherLine_);
    const classroom::ClassBook book = classroom::readClassBook(*teacher, cls_, now_);
    QCOMPARE(book.pupils.size(), sent_.size());
    const LocalDay monthAgo = localDay(now_) - std::chrono::days(30);
    bool anyDue = false;
    bool anyLearned = false;
    for (const classroom::ClassPupil& row : book.pupils) {
      // Checked before sent_[row.login], which would quietly add an empty entry for an unknown
      // login.
      QVERIFY2(sent_.count(row.login) == 1, row.login.c_str());
      const std::vector<KeptPaper>& papers = sent_[row.login];
      QCOMPARE(row.name, names_[row.login]);
      const MistakeBook own = buildMistakeBook(papers, now_);
      const auto learned = static_cast<std::size_t>(
          std::count_if(own.learned.begin(), own.learned.end(),
                        [&](const MistakeItem& i) { return *i.learnedOn > monthAgo; }));
      QCOMPARE(row.mistakesDue, own.dueCount);
      QCOMPARE(row.learnedThisMonth, learned);
      anyDue = anyDue || own.dueCount > 0;
      anyLearned = anyLearned || learned > 0;
      // The week is the 168 hours before now_, not a calendar week, and a paper belongs to it by
      // the time it was drawn.
      long long week = 0;
      double scores = 0;
      for (const KeptPaper& p : papers)
        if (p.drawnAtMs > msOf(now_) - 7 * kClassDayMs) {
          ++week;
          scores += std::stod(p.score);
        }
      QCOMPARE(row.papersThisWeek, week);
      // A week without papers has no mean at all, which must stay distinct from a mean of 0.
      QCOMPARE(row.meanScoreThisWeek.has_value(), week > 0);
      if (week > 0) QVERIFY(std::abs(*row.meanScoreThisWeek - scores / double(week)) < 1e-9);
      if (papers.empty()) {
        QVERIFY(!row.lastHandedInAtMs);
        QVERIFY(!row.digitsPerMinute);
      } else {
        // The papers are stored in the order they were handed in, so back() is the latest.
        QCOMPARE(*row.lastHandedInAtMs, papers.back().handedInAtMs);
        QCOMPARE(row.lastScore, papers.back().score);
        QCOMPARE(row.digitsPerMinute, digitsCorrectPerMinute(papers.back()));
      }
    }
    // The papers reach both sides of the schedule, so the comparison means something.
    QVERIFY(anyDue);
    QVERIFY(anyLearned);
  }

  void pupilPapersAreTheKeptPapers() {
    auto teacher = login(teacherLine_);
    for (const auto& [user, papers] : sent_) {
      const std::vector<KeptPaper> back = classroom::pupilPapers(*teacher, cls_, user);
      QCOMPARE(back.size(), papers.size());
      for (std::size_t i = 0; i < back.size(); ++i) {
        KeptPaper got = back[i];
        // The id is levelled before the comparison, so only the rest of the paper has to agree.
        // Comparing by index also demands that the papers come back in the order sent.
        got.id = 0;
        QCOMPARE(describe(got), describe(papers[i]));
      }
    }
  }

  void classFactsAndCommonMistakesAsTheAnswersSay() {
    auto teacher = login(teacherLine_);
    const classroom::ClassBook book = classroom::readClassBook(*teacher, cls_, now_);
    // Worked out here the slow way from the papers sent: the last 30 days' answers per fact.
    struct Expected {
      // Sets of logins: a pupil who met a question ten times counts once here, while answers
      // counts all ten.
      std::set<std::string> pupils, wrong;
      long long answers = 0;
      std::vector<double> seconds;
    };
    std::map<std::string, Expected> facts;
    std::map<std::pair<std::string, std::string>, std::pair<long long, std::set<std::string>>>
        mistakes;
    // Today is one of the days, hence the - 1: a window of 30 days starts 29 days before today.
    const LocalDay firstDay = localDay(now_) - std::chrono::days(kFiguresDays - 1);
    for (const auto& [user, papers] : sent_) {
      for (const KeptPaper& p : papers) {
        const auto seconds = secondsPerAnswer(p);
        for (std::size_t i = 0; i < p.answers.size(); ++i) {
          const KeptAnswer& a = p.answers[i];
          if (localDay(p.handedInAtMs) >= firstDay) {
            Expected& e = facts[a.question];
            e.pupils.insert(user);
            if (!a.right) e.wrong.insert(user);
            ++e.answers;
            // An answer without a time still counts in answers, but is left out of the median.
            if (seconds[i]) e.seconds.push_back(*seconds[i]);
          }
          // Blank answers are no mistakes here. The key takes the answer field and not what was
          // typed, so 41 and 43 typed for the same question count as two times of one mistake.
          if (p.handedInAtMs > msOf(now_) - 7 * kClassDayMs && !a.right && !a.typed.empty()) {
            auto& m = mistakes[{a.question, a.answer}];
            ++m.first;
            m.second.insert(user);
          }
        }
      }
    }
    // Equal sizes catch a fact the book lacks. One it has too many meets an empty Expected below
    // and fails on the counts.
    QCOMPARE(book.facts.size(), facts.size());
    for (std::size_t i = 0; i < book.facts.size(); ++i) {
      const classroom::ClassFact& f = book.facts[i];
      const Expected& e = facts[f.question];
      QCOMPARE(f.pupils, static_cast<long long>(e.pupils.size()));
      QCOMPARE(f.pupilsWrong, static_cast<long long>(e.wrong.size()));
      QCOMPARE(f.answers, e.answers);
      const auto m = median(e.seconds);
      QCOMPARE(f.medianSeconds.has_value(), m.has_value());
      // The medians are floating-point values worked out in two places, so they are compared
      // within a tolerance.
      if (m) QVERIFY2(std::abs(*f.medianSeconds - *m) < 1e-6, f.question.c_str());
      // Largest share of wrong answers first; equal shares may stand in either order.
      if (i > 0) QVERIFY(book.facts[i - 1].shareWrong() >= f.shareWrong());
    }
    QVERIFY(!book.commonMistakes.empty());
    QVERIFY(book.commonMistakes.size() <= classroom::kCommonMistakesShown);
    for (std::size_t i = 0; i < book.commonMistakes.size(); ++i) {
      const classroom::CommonMistake& c = book.commonMistakes[i];
      const auto& m = mistakes[{c.question, c.answer}];
      QCOMPARE(c.times, m.first);
      QCOMPARE(c.pupils, static_cast<long long>(m.second.size()));
      if (i > 0) QVERIFY(book.commonMistakes[i - 1].times >= c.times);
    }
    // Right counts in falling order would also fit a list that left out the most frequent mistake,
    // so its first entry must reach the maximum over all of them.
    long long most = 0;
    for (const auto& [key, m] : mistakes) most = std::max(most, m.first);
    QCOMPARE(book.commonMistakes.front().times, most);
  }

  void othersReadNothingOfTheClass() {
    // The teacher of the other class, and a pupil of this one.
    for (const std::string& line : {otherTeacherLine_, pupilLine_}) {
      auto conn = login(line);
      QVERIFY_THROWS_EXCEPTION(classroom::ClassError,
                               (void)classroom::readClassBook(*conn, cls_, now_));
      QVERIFY_THROWS_EXCEPTION(classroom::ClassError,
                               (void)classroom::pupilPapers(*conn, cls_, sent_.begin()->first));
    }
    // Its own class it reads, and nothing of this one's rows comes with it.
    auto other = login(otherTeacherLine_);
    const classroom::ClassBook book = classroom::readClassBook(*other, other_, now_);
    QCOMPARE(book.pupils.size(), 1u);
    QCOMPARE(book.pupils[0].name, std::string("小强"));
    pqxx::read_transaction t(*other);
    // Asks the table directly, past readClassBook. The pupils of cls_ have sent answers, so a
    // count of 0 means that this login is not shown those rows.
    QCOMPARE(t.exec_params("SELECT count(*) FROM suanlingbao.answers WHERE class = $1", cls_)[0][0]
                 .as<long long>(),
             0LL);
  }

  void unknownClassSaidInChinese() {
    auto teacher = login(teacherLine_);
    try {
      (void)classroom::readClassBook(*teacher, "nosuchclass", now_);
      // Reached only when the call returns without throwing; an exception of another type is not
      // caught here and fails the test as well.
      QFAIL("read a class that is not there");
    } catch (const classroom::ClassError& e) {
      QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("没有这个班级")));
    }
  }
};

// Runs on QCoreApplication, so the test needs no display. The include after it brings in the moc
// code that Q_OBJECT needs for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestClassBook)
#include "tst_class_book.moc"
