// The daily paper's rows from a child's kept papers: the due mistakes first, then each fact wrong
// recently or slow in the middle of six known ones, then fresh questions drawn as on any paper;
// only facts the settings draw; with nothing known, an ordinary paper.
#include <QtTest>
#include <ctime>

#include "daily_paper.h"
#include "kept_paper.h"
#include "local_time.h"
#include "question_eval.h"
#include "scripted_random.h"

namespace {

// Day 0 is 10 March 2026, the day the plans are made for, so dayAt(-3) is 7 March at 09:00. The
// hour is local time and follows the zone that init() sets.
std::chrono::system_clock::time_point dayAt(int d, int hour = 9) {
  return localTime(2026, 3, 10 + d, hour, 0, 0);
}

// The signs are the full-width ＋ and ＝, three bytes each in UTF-8, which papersOf counts on when
// it reads the operands back.
std::string sum(int a, int b) { return std::to_string(a) + "＋" + std::to_string(b) + "＝"; }

// The known facts: k＋1 … for rows 1–3 and columns 1–4, right and untimed three days ago, in
// the fact map's order (row by row).
std::vector<std::string> knownFacts(int count) {
  // Only 12 facts exist here, so count must stay within 0–12: a larger resize would append empty
  // strings as facts. A count of 5 keeps 1＋1 to 1＋4 and then 2＋1.
  std::vector<std::string> facts;
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 4; ++b) facts.push_back(sum(a, b));
  facts.resize(static_cast<std::size_t>(count));
  return facts;
}

// The switches are independent of each other, so a data row names just the ones it changes.
// Setting known to 0 still leaves the slow and the wrong fact on record.
struct Records {
  int known = 12;
  bool slow = true;   // 5＋4＝ right yesterday, after 8 s
  bool wrong = true;  // 6＋3＝ wrong two days ago, right this morning: not due, wrong recently
  bool due = true;    // 2＋8＝ wrong yesterday: due today
};

std::vector<KeptPaper> papersOf(const Records& r) {
  std::vector<KeptPaper> papers;
  std::vector<KeptRow> known;
  for (const std::string& q : knownFacts(r.known)) {
    // The second operand is the byte just before the three-byte ＝: 1＋2＝ has 8 bytes, so index 4
    // holds the 2. This works for one-digit operands alone, which knownFacts keeps to.
    const int a = q[0] - '0', b = q[q.size() - 4] - '0';
    known.emplace_back(q, std::to_string(a + b), std::to_string(a + b));
  }
  // With no known facts there is no such paper at all, rather than a paper without rows.
  if (!known.empty()) papers.push_back(keptPaper(dayAt(-3), known));
  // The papers go in oldest first: two days ago, yesterday at 09:00 and at 10:00, then today at
  // 08:00. That last one comes an hour before the moment the plan is made for, so the right answer
  // to 6＋3＝ already counts.
  if (r.wrong) papers.push_back(keptPaper(dayAt(-2), {{"6＋3＝", "9", "8", 1000}}));
  if (r.slow) papers.push_back(keptPaper(dayAt(-1), {{"5＋4＝", "9", "9", 8000}}));
  if (r.due) papers.push_back(keptPaper(dayAt(-1, 10), {{"2＋8＝", "10", "11", 1000}}));
  if (r.wrong) papers.push_back(keptPaper(dayAt(0, 8), {{"6＋3＝", "9", "9", 1000}}));
  return papers;
}

// The limit stays a string, as the settings hold it, and is exclusive for operands: within 10 the
// operands run from 0 to 9.
ExerciseSettings additionWithin(const std::string& limit, int count) {
  ExerciseSettings s;
  s.questionCount = count;
  s.addEnabled = true;
  s.subEnabled = false;
  s.addLimit = limit;
  return s;
}

// Each fresh question i draws ＋ and then i and 9 − i, as an ordinary paper within 10 does.
std::vector<ScriptedDraw> freshDraws(int fresh) {
  // Three draws make one question: for i = 2 they are {4, 0}, {10, 2} and {10, 7}, giving 2＋7＝.
  // The 10 goes with a limit of 10, and i may not pass 9 or the second operand would be negative.
  std::vector<ScriptedDraw> script;
  for (int i = 0; i < fresh; ++i) script.insert(script.end(), {{4, 0}, {10, i}, {10, 9 - i}});
  return script;
}

// Must stay in step with freshDraws: the same i gives the same two operands here.
QStringList freshTexts(int fresh) {
  QStringList texts;
  for (int i = 0; i < fresh; ++i) texts << QString::fromStdString(sum(i, 9 - i));
  return texts;
}

// Six known facts with the unknown one in the middle.
QStringList block(const std::vector<std::string>& known, std::size_t from, const char* unknown) {
  // The unknown fact goes in before the fourth known one, so a block is 7 rows: three known, the
  // unknown, three known. The list must hold at least from + 6 facts.
  QStringList rows;
  for (std::size_t k = from; k < from + 6; ++k) {
    if (k == from + 3) rows << QString::fromUtf8(unknown);
    rows << QString::fromStdString(known[k]);
  }
  return rows;
}

QStringList texts(const std::vector<Question>& questions) {
  QStringList out;
  for (const Question& q : questions) out << QString::fromStdString(q.questionText);
  return out;
}

}  // namespace

// QFETCH and addColumn need the type registered with Qt. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace that holds Records.
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(ExerciseSettings)

class DailyPaperTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before each data row, but after the _data function has filled the table, so
  // dates are built in the test bodies and not in the tables. tzset() makes the C library read the
  // changed TZ.
  void init() {
    qputenv("TZ", "Asia/Shanghai");
    tzset();
  }

  void composition_data() {
    QTest::addColumn<Records>("records");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("questions");
    // Counts the wrong or slow facts that got a block; the due mistake at the top is not among
    // them.
    QTest::addColumn<int>("unknown");

    const std::vector<std::string> known = knownFacts(12);
    // The rows add up to the count: 1 due, two blocks of 7 and 5 fresh make 20.
    QTest::newRow("due first, wrong before slow, each among six known, then fresh")
        << Records{} << "10" << 20
        << QStringList{"2＋8＝"} + block(known, 0, "6＋3＝") + block(known, 6, "5＋4＝") +
               freshTexts(5)
        << 2;
    // After the due row and one block 2 of the 10 rows are left, too few for another 7, so the
    // slow 5＋4＝ is dropped and the rest is drawn.
    QTest::newRow("rows for one block only")
        << Records{} << "10" << 10
        << QStringList{"2＋8＝"} + block(known, 0, "6＋3＝") + freshTexts(2) << 1;
    // There is room for two blocks in 17 rows, but the second would need 12 known facts and there
    // are 8. The wrong fact takes the one block.
    QTest::newRow("known enough for one block") << Records{.known = 8, .due = false} << "10" << 17
                                                << block(known, 0, "6＋3＝") + freshTexts(10) << 1;
    QTest::newRow("fewer than six known: no fact asked")
        << Records{.known = 5, .due = false} << "10" << 10 << freshTexts(10) << 0;
    QTest::newRow("nothing known: an ordinary paper")
        << Records{.known = 0, .due = false} << "10" << 10 << freshTexts(10) << 0;
    QTest::newRow("nothing to rehearse: known facts not asked")
        << Records{.slow = false, .wrong = false, .due = false} << "10" << 10 << freshTexts(10)
        << 0;
    // Under a limit of 6 the slow 5＋4 is drawn, 6＋3 is not.
    QTest::newRow("a fact over the limit is not asked")
        << Records{.due = false} << "6" << 10 << block(known, 0, "5＋4＝") << 1;
  }

  void composition() {
    QFETCH(Records, records);
    QFETCH(QString, limit);
    QFETCH(int, count);
    QFETCH(QStringList, questions);
    QFETCH(int, unknown);
    const ExerciseSettings settings = additionWithin(limit.toStdString(), count);
    const std::vector<KeptPaper> papers = papersOf(records);
    const DailyPlan plan = planDailyPaper(papers, settings, dayAt(0));
    QCOMPARE(int(plan.unknown), unknown);
    QCOMPARE(plan.known, plan.unknown * kKnownPerUnknown);
    // The plan holds the due rows and the blocks, and whatever is missing from the count is drawn.
    // In the first row that is 20 − 15 = 5.
    const int fresh = count - static_cast<int>(plan.questions.size());
    std::vector<ScriptedDraw> script;
    if (limit == "10") {
      script = freshDraws(fresh);
    } else {
      // Guards the script below: the block takes 7 of the 10 rows. The drawn questions are added
      // to the expected list here because the table row lists just the block.
      QCOMPARE(fresh, 3);  // each a plain ＋ within 6: 0＋5, 1＋4, 2＋3
      for (int i = 0; i < fresh; ++i) script.insert(script.end(), {{4, 0}, {6, i}, {6, 5 - i}});
      questions << "0＋5＝"
                << "1＋4＝"
                << "2＋3＝";
    }
    ScriptedRandom random(script);
    QCOMPARE(texts(composeDailyPaper(papers, settings, dayAt(0), random)), questions);
    // Together with the texts this pins the number of draws: a draw left over would mean fewer
    // fresh questions than the plan leaves room for.
    QCOMPARE(random.unusedDraws(), std::string());
  }

  // With nothing known the paper is the very paper an ordinary 出题 draws from the same draws.
  void nothingKnownIsOrdinary() {
    const ExerciseSettings settings = additionWithin("10", 10);
    // Two sources with equal scripts, since drawing uses a script up and one paper must not shift
    // the other's draws.
    ScriptedRandom ordinary(freshDraws(10)), daily(freshDraws(10));
    QCOMPARE(texts(composeDailyPaper({}, settings, dayAt(0), daily)),
             texts(drawPaper(settings, ordinary, 10)));
  }

  void factQuestions_data() {
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<ExerciseSettings>("settings");
    QTest::addColumn<QString>("question");  // empty: not asked

    ExerciseSettings all;
    all.addEnabled = all.subEnabled = all.mulEnabled = all.divEnabled = true;
    all.addLimit = all.subLimit = "20";
    all.mulLimit = all.divLimit = "10";
    // Changes a copy, so the shared settings stay as they are and a row differs from them in what
    // its lambda sets.
    const auto with = [&](auto change) {
      ExerciseSettings s = all;
      change(s);
      return s;
    };
    // These numbers are cast to FactOperation in factQuestions(), so they must follow the order of
    // that enum.
    const int add = 0, sub = 1, mul = 2, div = 3;
    QTest::newRow("＋ within the limit") << add << 8 << 5 << all << "8＋5＝";
    QTest::newRow("－ undoes its cell") << sub << 8 << 5 << all << "13－5＝";
    QTest::newRow("× within the limit") << mul << 7 << 8 << all << "7×8＝";
    QTest::newRow("÷ undoes its cell") << div << 7 << 8 << all << "56÷8＝";
    QTest::newRow("÷ by 0 never") << div << 3 << 0 << all << "";
    QTest::newRow("operation not ticked")
        << mul << 7 << 8 << with([](ExerciseSettings& s) { s.mulEnabled = false; }) << "";
    // The limit is exclusive: cell 8,5 of － asks 13－5, and 13 is not below 13.
    QTest::newRow("－ minuend at the limit")
        << sub << 8 << 5 << with([](ExerciseSettings& s) { s.subLimit = "13"; }) << "";
    QTest::newRow("× factor at the limit")
        << mul << 7 << 8 << with([](ExerciseSettings& s) { s.mulLimit = "8"; }) << "";
    QTest::newRow("a limit that is no number")
        << add << 1 << 1 << with([](ExerciseSettings& s) { s.addLimit = "abc"; }) << "";
    QTest::newRow("two-step papers ask no fact alone")
        << add << 1 << 1 << with([](ExerciseSettings& s) { s.stepCount = 2; }) << "";
    QTest::newRow("进位 要: a sum that carries")
        << add << 8 << 5 << with([](ExerciseSettings& s) { s.carry = ColumnRule::kYes; })
        << "8＋5＝";
    QTest::newRow("进位 要: a sum that does not carry")
        << add << 6 << 3 << with([](ExerciseSettings& s) { s.carry = ColumnRule::kYes; }) << "";
    QTest::newRow("退位 不要: a difference that borrows")
        << sub << 8 << 5 << with([](ExerciseSettings& s) { s.borrow = ColumnRule::kNo; }) << "";
    // Both operands are below 10, so it is the answer 13 alone that rules the fact out.
    QTest::newRow("得数也在范围内: a sum over the limit")
        << add << 8 << 5 << with([](ExerciseSettings& s) {
             s.answerWithin = true;
             s.addLimit = "10";
           })
        << "";
  }

  void factQuestions() {
    QFETCH(int, operation);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(ExerciseSettings, settings);
    QFETCH(QString, question);
    const std::optional<Question> q =
        factQuestion({static_cast<FactOperation>(operation), row, column}, settings);
    // No question becomes a null QString, which compares equal to the empty text in the table. A
    // mismatch returns here, so the next line evaluates only a text the table expects.
    QCOMPARE(q ? QString::fromStdString(q->questionText) : QString(), question);
    if (q) QCOMPARE(q->answerText, *answerOfQuestion(q->questionText));
  }
};

QTEST_MAIN(DailyPaperTest)
#include "tst_daily_paper.moc"
