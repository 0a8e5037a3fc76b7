// The paper options over many real papers: every question checked by a reading of its own text
// (the result of each ＋ and － step, the carry of each column, the borrow of each column, no text
// twice on a paper); papers that must repeat; the questions to avoid; the count of different
// questions; and the settings that leave no question.
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "no_carry_sums.h"
#include "option_check.h"
#include "seeded_source.h"

// Draws papers from rows of settings and checks them question by question, with readers that go
// back to the text, and as whole papers, by collecting texts into sets. A data slot supplies the
// rows; its test slot turns a row into an ExerciseSettings through optionRow and draws with a
// SeededSource. For small settings everyAllowedText lists the allowed questions, and the counts
// and repeat rounds are measured against that list. Settings that allow nothing must end in a
// PaperOptionsError with an exact message. NoCarrySums is tested apart from any paper. The
// metatype lets a vector of 64-bit integers be a test data column.
Q_DECLARE_METATYPE(std::vector<std::int64_t>)

namespace {

using namespace option_check;

// Together with kPaperCount this gives 25 × 40 = 1000 questions for a row of settings. The checks
// that every enabled sign turns up rely on that number: far fewer draws could miss a sign by
// chance.
constexpr int kPapers = 25;
constexpr int kPaperCount = 40;

// Every text the settings allow, read from the settings alone.
std::set<std::string> everyAllowedText(const ExerciseSettings& s) {
  // A set, so that its size is the number of different texts, which is what differentQuestionCount
  // promises to return.
  std::set<std::string> texts;
  // The predicate is the same optionProblem that judges drawn questions, so the listing and the
  // paper checks share one meaning of "allowed". The whole space is walked, which is why callers
  // keep to small limits.
  for (const Odds& o :
       everyQuestion(s, [&](const Question& q) { return optionProblem(q, s).isEmpty(); })) {
    texts.insert(o.text);
  }
  return texts;
}

}  // namespace

// Qt Test runs the private slots in the order declared here; one ending in _data fills the table
// for the slot of the same name, which then runs once per row. The slots share no members, so they
// can be reordered or run singly. Because the class has Q_OBJECT in a .cpp file, the
// tst_options.moc include at the end is required for it to build.
class TestOptions : public QObject {
  Q_OBJECT

 private slots:
  void everyQuestionKeepsTheOptions_data();
  void everyQuestionKeepsTheOptions();
  void papersThatMustRepeat_data();
  void papersThatMustRepeat();
  void avoidedTextsComeLast();
  void differentQuestionCounts_data();
  void differentQuestionCounts();
  void threeStepCounts();
  void impossibleSettings_data();
  void impossibleSettings();
  void noCarrySumsRankEveryTuple_data();
  void noCarrySumsRankEveryTuple();
  void everyStepInTheTable_data();
  void everyStepInTheTable();
  void tableLeavesNone_data();
  void tableLeavesNone();
  void tableCounts();
};

void TestOptions::everyQuestionKeepsTheOptions_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<int>("steps");
  // Its columns sit between steps and noRepeats, and a row must stream its values in that order:
  // limits, negatives allowed, answer within the limit, carry rule, borrow rule. Both flags are
  // bool and both rules are ColumnRule, so swapping two of a kind still compiles and runs as a
  // different case.
  addOptionColumns();
  QTest::addColumn<bool>("noRepeats");
  const ColumnRule any = ColumnRule::kAny, yes = ColumnRule::kYes, no = ColumnRule::kNo;
  // A list holds the limits for ＋, －, × and ÷ in that order. A limit is exclusive for addends and
  // minuends: under 20 they run from 0 to 19.
  const QStringList l20 = {"20", "20", "20", "20"}, l100 = {"100", "100", "100", "100"};
  // The largest signed 32-bit value as a limit makes ten-digit operands, and where the answer
  // range is off a sum can pass 32 bits: 2147483646 ＋ 2147483646 is 4294967292.
  const QStringList big = {"2147483647", "2147483647", "3000", "3000"};
  // Four unequal limits, so that using one operation's limit for another shows up as an operand or
  // result out of range.
  const QStringList odd = {"100", "37", "12", "9"};
  // clang-format off
  QTest::newRow("＋ 20 within")                << "a" << 1 << l20 << false << true << any << any << false;
  QTest::newRow("＋ 20 within, carry")         << "a" << 1 << l20 << false << true << yes << any << false;
  QTest::newRow("＋ 20 within, no carry")      << "a" << 1 << l20 << false << true << no << any << true;
  QTest::newRow("＋ 100 carry")                << "a" << 1 << l100 << false << false << yes << any << true;
  QTest::newRow("＋ 100 within, no carry")    << "a" << 1 << odd << false << true << no << any << true;
  QTest::newRow("＋ 2^31-1 within, carry")     << "a" << 1 << big << false << true << yes << any << true;
  QTest::newRow("＋ 2^31-1 no carry")          << "a" << 1 << big << false << false << no << any << false;
  QTest::newRow("－ 20 borrow")                << "s" << 1 << l20 << false << true << any << yes << true;
  QTest::newRow("－ 20 no borrow, negatives")  << "s" << 1 << l20 << true << false << any << no << true;
  QTest::newRow("－ 37 borrow, negatives")     << "s" << 1 << odd << true << true << any << yes << true;
  QTest::newRow("－ 2^31-1 borrow")            << "s" << 1 << big << false << false << any << yes << true;
  QTest::newRow("－ 2^31-1 no borrow, neg.")   << "s" << 1 << big << true << false << any << no << false;
  // The carry rule speaks of ＋ and the borrow rule of －; with both set, × and ÷ questions must
  // still be drawn, which the sign check at the end of the test confirms.
  QTest::newRow("＋－×÷ 20 all options")       << "asmd" << 1 << l20 << false << true << yes << yes << true;
  QTest::newRow("＋－ 100 carry, no borrow")   << "as" << 1 << l100 << false << true << yes << no << true;
  // The range holds for the result of each ＋ and － step, not just the final answer: 15＋8－9＝14 is
  // refused, because it passes through 23.
  QTest::newRow("2 steps ＋－ 20 within")      << "as" << 2 << l20 << false << true << any << any << true;
  QTest::newRow("2 steps ＋－ 20 within, neg.")<< "as" << 2 << l20 << true << true << any << any << true;
  QTest::newRow("2 steps ＋－ 100 carry, borrow") << "as" << 2 << l100 << false << false << yes << yes << true;
  QTest::newRow("2 steps all 20 within, no carry") << "asmd" << 2 << l20 << false << true << no << any << true;
  QTest::newRow("2 steps all, odd limits")     << "asmd" << 2 << odd << false << true << yes << no << true;
  QTest::newRow("3 steps ＋－ 100 within")     << "as" << 3 << l100 << false << true << any << any << true;
  QTest::newRow("3 steps ＋－ 100 no carry, no borrow") << "as" << 3 << l100 << false << false << no << no << false;
  QTest::newRow("3 steps all 20 within, neg.") << "asmd" << 3 << l20 << true << true << any << any << true;
  QTest::newRow("3 steps ＋× large, carry")    << "am" << 3 << big << false << false << yes << any << true;
  // A narrow range for one operation beside a wide one for the other.
  const QStringList l1000 = {"1000", "37", "12", "9"}, wideSub = {"20", "2147483647", "12", "9"};
  const QStringList wideAdd = {"2147483647", "20", "12", "9"};
  QTest::newRow("2 steps ＋ 1000, － 37 within") << "as" << 2 << l1000 << false << true << any << any << false;
  QTest::newRow("2 steps ＋ 1000, － 37 within, no repeats") << "as" << 2 << l1000 << false << true << any << any << true;
  QTest::newRow("2 steps ＋ 1000, － 37 within, neg.") << "as" << 2 << l1000 << true << true << any << any << false;
  QTest::newRow("2 steps all, ＋ 1000, － 37 within") << "asmd" << 2 << l1000 << false << true << any << any << false;
  QTest::newRow("3 steps ＋－ 1000, 37 within, no carry") << "as" << 3 << l1000 << false << true << no << any << false;
  QTest::newRow("2 steps ＋ 20, － 2^31-1 within") << "as" << 2 << wideSub << false << true << any << any << false;
  QTest::newRow("2 steps ＋ 20, － 2^31-1 within, neg.") << "as" << 2 << wideSub << true << true << any << any << false;
  QTest::newRow("3 steps ＋ 2^31-1, － 20 within") << "as" << 3 << wideAdd << false << true << any << any << false;
  QTest::newRow("3 steps ＋ 2^31-1, － 20 within, neg.") << "as" << 3 << wideAdd << true << true << any << any << true;
  // Each column rule alone over several steps.
  QTest::newRow("2 steps ＋－ 100 carry")      << "as" << 2 << l100 << false << false << yes << any << false;
  QTest::newRow("2 steps ＋－ 100 no carry")   << "as" << 2 << l100 << false << false << no << any << false;
  QTest::newRow("2 steps ＋－ 100 borrow")     << "as" << 2 << l100 << false << false << any << yes << false;
  QTest::newRow("3 steps ＋－ 100 no borrow, neg.") << "as" << 3 << l100 << true << false << any << no << false;
  QTest::newRow("3 steps all 100 carry")       << "asmd" << 3 << l100 << false << false << yes << any << false;
  // 要 asks for one carrying (borrowing) step: after 17－8 the next － step of 20 cannot borrow.
  QTest::newRow("2 steps ＋－ 20 borrow")       << "as" << 2 << l20 << false << false << any << yes << false;
  QTest::newRow("3 steps ＋－ 20 within, carry, borrow") << "as" << 3 << l20 << false << true << yes << yes << true;
  // The answer range leaves A － B ± C every difference A － B can have: the first pair is drawn
  // among those that do not borrow, as without the range.
  QTest::newRow("2 steps － 2^31-1 within, no borrow") << "s" << 2 << big << false << true << any << no << false;
  QTest::newRow("2 steps ＋－ 2^31-1 within, no borrow, neg.") << "as" << 2 << big << true << true << any << no << false;
  // Sums of several steps that carry nowhere, drawn among such sums at any limit.
  QTest::newRow("3 steps ＋ 2^31-1 within, no carry") << "a" << 3 << big << false << true << no << any << false;
  QTest::newRow("3 steps ＋－ 10000 no carry, no borrow") << "as" << 3 << QStringList{"10000", "10000", "1", "1"} << false << false << no << no << false;
  // clang-format on
}

// A row passes when the text of every drawn question satisfies the options, its shown answer
// matches its value, and every enabled operation has opened at least one question.
void TestOptions::everyQuestionKeepsTheOptions() {
  QFETCH(QString, ops);
  QFETCH(int, steps);
  QFETCH(bool, noRepeats);
  // optionRow is handed ops and steps and takes the shared option columns from the current row.
  // noRepeats is a column of this test's own, so it has to be set separately.
  ExerciseSettings s = optionRow(ops, steps);
  s.noRepeats = noRepeats;
  SeededSource random;
  std::set<std::string> signsSeen;
  for (int p = 0; p < kPapers; ++p) {
    const std::vector<Question> paper = drawPaper(s, random, kPaperCount);
    QCOMPARE(int(paper.size()), kPaperCount);
    std::set<std::string> texts;
    for (const Question& q : paper) {
      // An empty string means the question is fine; otherwise it says what is wrong, and the
      // failure message puts it after the full question and answer.
      const QString problem = optionProblem(q, s);
      QVERIFY2(problem.isEmpty(),
               qPrintable(QString::fromStdString(q.questionText + q.answerText) + ": " + problem));
      QCOMPARE(q.answerText, formatAnswer(q.answer));
      texts.insert(q.questionText);
      // The signs are joined in step order, so the first one in the string is the operator after
      // the first operand. The check after the loop depends on that order.
      signsSeen.insert(q.op1 + q.op2 + q.op3);
    }
    // A row with noRepeats must allow at least 40 questions, or repeats become unavoidable and
    // this fails. "－ 20 borrow" is close to that edge with 45: minuend 10 takes the subtrahends 1
    // to 9, 11 takes 2 to 9, and so on down to 18, which takes 9 alone.
    if (noRepeats) QCOMPARE(int(texts.size()), kPaperCount);
  }
  // The options hold back no enabled operation.
  for (const QChar letter : ops) {
    // The letter's place in "asmd" is the index into kSigns, so the two orders must agree: "s" is
    // at 1 and must find －.
    const OperatorSign sign = kSigns[QString("asmd").indexOf(letter)];
    // Position 0 is asked for, not just presence: the operation must come as the first operator of
    // some question. For several steps this is stricter than finding it anywhere.
    QVERIFY(std::any_of(signsSeen.begin(), signsSeen.end(),
                        [&](const std::string& seen) { return seen.find(sign) == 0; }));
  }
}

// Settings that allow fewer questions than the paper has: each round brings every allowed one
// once, and only then do they come again.
void TestOptions::papersThatMustRepeat_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<int>("steps");
  addOptionColumns();
  QTest::addColumn<int>("count");
  const ColumnRule any = ColumnRule::kAny;
  const QStringList l34 = {"3", "4", "1", "1"};
  // clang-format off
  QTest::newRow("＋ within 3")              << "a" << 1 << QStringList{"3", "1", "1", "1"} << false << true << any << any << 20;
  QTest::newRow("＋ 3, － 4")               << "as" << 1 << l34 << false << true << any << any << 40;
  QTest::newRow("－ 3 negatives")           << "s" << 1 << QStringList{"1", "3", "1", "1"} << true << false << any << any << 25;
  QTest::newRow("all four, limits 2 and 3") << "asmd" << 1 << QStringList{"2", "2", "2", "3"} << false << false << any << any << 40;
  QTest::newRow("2 steps ＋ within 2")       << "a" << 2 << QStringList{"2", "1", "1", "1"} << false << true << any << any << 40;
  QTest::newRow("2 steps ＋－ within 3")      << "as" << 2 << QStringList{"3", "3", "1", "1"} << false << true << any << any << 40;
  // clang-format on
}

void TestOptions::papersThatMustRepeat() {
  QFETCH(QString, ops);
  QFETCH(int, steps);
  QFETCH(int, count);
  ExerciseSettings s = optionRow(ops, steps);
  s.noRepeats = true;
  const std::set<std::string> every = everyAllowedText(s);
  // Compared with an optional, so a missing count fails here as well as a wrong one. "＋ within 3"
  // should give 8: the nine pairs of 0 to 2, without 2＋2.
  QCOMPARE(differentQuestionCount(s), std::optional<std::int64_t>(every.size()));
  SeededSource random;
  for (int p = 0; p < 20; ++p) {
    const std::vector<Question> paper = drawPaper(s, random, count);
    // Cuts the paper into rounds as long as the list of allowed questions. With 8 questions and a
    // paper of 20 the rounds start at 0, 8 and 16, and the last holds 4. A row must allow at least
    // one question, since a step of zero would never end the loop.
    for (std::size_t from = 0; from < paper.size(); from += every.size()) {
      std::set<std::string> round;
      const std::size_t to = std::min(paper.size(), from + every.size());
      for (std::size_t i = from; i < to; ++i) {
        QVERIFY2(every.contains(paper[i].questionText), paper[i].questionText.c_str());
        round.insert(paper[i].questionText);
      }
      // As many texts as places means nothing came twice in the round. For a full round, whose
      // texts are all in the list, it also means that none was left out.
      QCOMPARE(round.size(), to - from);
    }
  }
}

// A review paper's due questions come in no fresh question until every other has come.
void TestOptions::avoidedTextsComeLast() {
  ExerciseSettings s = optionSettings("as", 1, {"3", "3", "1", "1"}, false);
  s.answerWithin = true;
  s.noRepeats = true;
  // Three of these can be drawn under the limits. The other two, a string that is no question and
  // a sum with addends over the limit, must be ignored without disturbing the draw.
  const std::set<std::string> avoid = {"1＋1＝", "2－2＝", "0＋0＝", "not a question", "7＋7＝"};
  // With limit 3 the operands run from 0 to 2: nine sums less 2＋2, which is over 3, and
  // differences 1 + 2 + 3 for the minuends 0, 1 and 2. That makes 14 in all.
  const std::set<std::string> every = everyAllowedText(s);  // 8 sums and 6 differences
  SeededSource random;
  for (int p = 0; p < 20; ++p) {
    const std::vector<Question> paper = drawPaper(s, random, int(every.size()), avoid);
    std::set<std::string> fresh;
    // The 3 is the number of avoided texts that these settings can produce, so the first 14 - 3 =
    // 11 places must be new. Changing the avoid list or the limits means changing this number too.
    for (std::size_t i = 0; i < every.size() - 3; ++i) {
      QVERIFY2(!avoid.contains(paper[i].questionText), paper[i].questionText.c_str());
      fresh.insert(paper[i].questionText);
    }
    // Eleven different texts, none of them avoided, are all the others there are. Without this
    // check a repeated fresh question could hide one that never came.
    QCOMPARE(fresh.size(), every.size() - 3);
  }
  // Several steps: a due text never comes while others are left.
  s.stepCount = 2;
  // The answer range and noRepeats stay on from the first part. The limits are raised so that more
  // than enough questions remain: with 30 texts due, a further paper of 30 needs at least 30
  // others, or a due one would rightly come.
  s.addLimit = s.subLimit = "6";
  std::set<std::string> due;
  // noRepeats is still set, so this collects 30 different texts, all of them known to be drawable
  // under these settings.
  for (const Question& q : drawPaper(s, random, 30)) due.insert(q.questionText);
  for (int p = 0; p < 10; ++p) {
    for (const Question& q : drawPaper(s, random, 30, due)) {
      QVERIFY2(!due.contains(q.questionText), q.questionText.c_str());
    }
  }
}

void TestOptions::differentQuestionCounts_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<int>("steps");
  addOptionColumns();
  const ColumnRule any = ColumnRule::kAny, yes = ColumnRule::kYes, no = ColumnRule::kNo;
  const QStringList l = {"57", "64", "13", "11"};
  // Worked by hand, the count is 229: the addends 0 to 19 make 400 pairs, and 171 of them have a
  // sum over 20.
  QTest::newRow("＋ 20 within") << "a" << 1 << QStringList{"20", "1", "1", "1"} << false << true
                                << any << any;
  QTest::newRow("＋ 57 within, carry") << "a" << 1 << l << false << true << yes << any;
  // Addends run from 0 to 56. With both tens digits at most 4 there are 25 tens pairs with 55 unit
  // pairs each, 1375; with one tens digit of 5 there are 10 with 49 each, 490; two fives carry.
  // The count is 1865.
  QTest::newRow("＋ 57 no carry") << "a" << 1 << l << false << false << no << any;
  QTest::newRow("－ 64 borrow") << "s" << 1 << l << false << false << any << yes;
  QTest::newRow("－ 64 borrow, negatives") << "s" << 1 << l << true << false << any << yes;
  QTest::newRow("－ 64 no borrow, negatives") << "s" << 1 << l << true << true << any << no;
  QTest::newRow("× 13, ÷ 11") << "md" << 1 << l << false << true << yes << yes;
  QTest::newRow("÷ 1") << "d" << 1 << QStringList{"1", "1", "1", "1"} << false << false << any
                       << any;
  // Limits of zero and below must still give a count, and the same one as the listing, rather than
  // an error or no value.
  QTest::newRow("all, limits 0 and -3")
      << "asmd" << 1 << QStringList{"0", "-3", "0", "0"} << false << true << no << no;
  // Several-step rows use small limits because the listing tries every triple of operands, and its
  // work grows with the product of their ranges.
  const QStringList small = {"5", "6", "1", "1"};
  QTest::newRow("2 steps ＋－ within") << "as" << 2 << small << false << true << any << any;
  QTest::newRow("2 steps ＋－ within, negatives")
      << "as" << 2 << small << true << true << any << any;
  QTest::newRow("2 steps ＋－ carry, no borrow")
      << "as" << 2 << small << false << false << yes << no;
  QTest::newRow("2 steps ＋－ 12, no carry, borrow")
      << "as" << 2 << QStringList{"12", "12", "1", "1"} << false << true << no << yes;
  QTest::newRow("2 steps ＋ 30, － 37 within")
      << "as" << 2 << QStringList{"30", "37", "1", "1"} << false << true << any << any;
  QTest::newRow("2 steps － 9, borrow, negatives")
      << "s" << 2 << QStringList{"1", "9", "1", "1"} << true << true << any << yes;
}

// The count the 友情提示 gives equals the texts found by trying every pair (every triple for two
// steps).
void TestOptions::differentQuestionCounts() {
  QFETCH(QString, ops);
  QFETCH(int, steps);
  // The count and the listing start from the same settings but reach the number separately, so a
  // rule handled differently in one of them shows up as a difference.
  const ExerciseSettings s = optionRow(ops, steps);
  QCOMPARE(differentQuestionCount(s), std::optional<std::int64_t>(everyAllowedText(s).size()));
}

// Three steps under tiny limits: the count is the number of texts that many papers bring. Settings
// with more questions than can be listed quickly give no count, and so no 友情提示.
void TestOptions::threeStepCounts() {
  ExerciseSettings s = optionSettings("asm", 3, {"3", "2", "2", "1"}, false);
  s.answerWithin = true;
  s.carry = ColumnRule::kNo;
  SeededSource random;
  std::set<std::string> seen;
  // The rarest of the 479 comes about once in 900 questions: 1000 papers miss none.
  for (int p = 0; p < 1000; ++p) {
    // 1000 papers of 40 are 40000 questions, so even a text that comes once in 900 is expected
    // about 44 times. Changing the limits or the signs changes the rarest text and may call for
    // more papers.
    for (const Question& q : drawPaper(s, random, kPaperCount)) seen.insert(q.questionText);
  }
  QCOMPARE(differentQuestionCount(s), std::optional<std::int64_t>(seen.size()));
  s = optionSettings("asmd", 3, {"100", "100", "100", "100"}, false);
  s.answerWithin = true;
  // nullopt means "too many to list" and is not the same as zero. A caller must test for it before
  // using the number.
  QCOMPARE(differentQuestionCount(s), std::nullopt);
}

void TestOptions::impossibleSettings_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<int>("steps");
  addOptionColumns();
  QTest::addColumn<bool>("noRepeats");
  QTest::addColumn<QString>("message");
  const ColumnRule any = ColumnRule::kAny, yes = ColumnRule::kYes, no = ColumnRule::kNo;
  // The message for settings that do allow questions, but so few that drawing gives up. It differs
  // from the messages below that say outright that none can come.
  const QString tooRare = "这样的出题设置很难出到合要求的题，请放宽得数范围、进位或退位的要求哟！";
  const QStringList l = {"4", "10", "5", "5"};
  // clang-format off
  QTest::newRow("＋ within 4, carry")   << "a" << 1 << l << false << true << yes << any << false
      << "加法 4 以内出不了要进位的题，请改一改出题设置哟！";
  // 9 is the edge: a carry needs two digits in a column that add up to at least 10, so a sum that
  // carries is itself at least 10.
  QTest::newRow("＋ within 9, carry")   << "a" << 1 << QStringList{"9", "1", "1", "1"} << false << true << yes << any << true
      << "加法 9 以内出不了要进位的题，请改一改出题设置哟！";
  // No answer range here; the addends alone rule it out. Under 5 the largest sum is 4＋4＝8.
  QTest::newRow("＋ 5, carry")          << "a" << 1 << QStringList{"5", "1", "1", "1"} << false << false << yes << any << false
      << "加法 5 以内出不了要进位的题，请改一改出题设置哟！";
  // The minuend stays below 10, and taking a smaller digit from a single digit borrows nothing.
  QTest::newRow("－ 10, borrow")        << "s" << 1 << l << false << false << any << yes << false
      << "减法 10 以内出不了要退位的题，请改一改出题设置哟！";
  // Allowing negatives does not help: 3－8 goes below zero, but that does not count as a borrow, so
  // the message is the same.
  QTest::newRow("－ 10, borrow, neg.")  << "s" << 1 << l << true << false << any << yes << true
      << "减法 10 以内出不了要退位的题，请改一改出题设置哟！";
  // × alone could fill the paper, yet the settings are refused: an enabled operation that can give
  // no question is reported, not silently left out.
  QTest::newRow("＋× ＋ impossible")     << "am" << 1 << l << false << true << yes << any << true
      << "加法 4 以内出不了要进位的题，请改一改出题设置哟！";
  // Several steps: a short walk of the rule shows that none exists.
  QTest::newRow("2 steps ＋ within 4, carry") << "a" << 2 << l << false << true << yes << any << false
      << "这样的出题设置出不了合要求的□＋□＋□这样的题，请放宽得数范围、进位或退位的要求哟！";
  QTest::newRow("3 steps － 10, borrow") << "s" << 3 << l << false << true << any << yes << true
      << "这样的出题设置出不了合要求的□－□－□－□这样的题，请放宽得数范围、进位或退位的要求哟！";
  // Every kind is tried at the start of the paper, so the first kind with none is named on every
  // paper, though each of those kinds comes only now and then among the 64.
  QTest::newRow("3 steps all 10, borrow") << "asmd" << 3 << QStringList{"10", "10", "10", "10"} << false << false << any << yes << false
      << "这样的出题设置出不了合要求的□－□＋□＋□这样的题，请放宽得数范围、进位或退位的要求哟！";
  // Some exist, but too few to find: a subtrahend drawn below a ten-digit minuend seldom borrows
  // in no column.
  QTest::newRow("3 steps － 2^31-1, no borrow") << "s" << 3 << QStringList{"1", "2147483647", "1", "1"} << false << false << any << no << false << tooRare;
  // clang-format on
}

// Each ends with its message at once, never with a hang.
void TestOptions::impossibleSettings() {
  QFETCH(QString, ops);
  QFETCH(int, steps);
  QFETCH(bool, noRepeats);
  QFETCH(QString, message);
  ExerciseSettings s = optionRow(ops, steps);
  s.noRepeats = noRepeats;
  SeededSource random;
  try {
    (void)drawPaper(s, random, kPaperCount);
    // Reached when drawPaper returns instead of throwing. Only PaperOptionsError is caught below,
    // so an exception of another type leaves the slot and counts as a failure as well.
    QFAIL("a paper was drawn");
  } catch (const PaperOptionsError& e) {
    // The whole text is compared, so a change of wording in the generator has to be made in the
    // rows too. what() holds UTF-8, and fromUtf8 keeps the Chinese characters intact.
    QCOMPARE(QString::fromUtf8(e.what()), message);
  }
}

void TestOptions::noCarrySumsRankEveryTuple_data() {
  QTest::addColumn<std::vector<std::int64_t>>("tops");
  // A plain integer stands for the optional cap in the table; the test turns a negative value into
  // nullopt before it builds NoCarrySums.
  QTest::addColumn<std::int64_t>("cap");  // -1: none
  // Tops are inclusive, unlike the limits in the settings: 29 here means 0 to 29, and the three of
  // them give 30 × 30 × 30 = 27000 tuples to try.
  QTest::newRow("three under 30") << std::vector<std::int64_t>{29, 29, 29} << std::int64_t{-1};
  QTest::newRow("three, sum at most 35")
      << std::vector<std::int64_t>{29, 12, 40} << std::int64_t{35};
  // A top of 0 fixes that place at 0, and the others have one, two and three digits, so the tuples
  // mix numbers of different lengths.
  QTest::newRow("four, tops 0 to 111")
      << std::vector<std::int64_t>{0, 111, 9, 20} << std::int64_t{-1};
  QTest::newRow("four, sum at most 100")
      << std::vector<std::int64_t>{25, 31, 99, 12} << std::int64_t{100};
  QTest::newRow("three, tops above the cap")
      << std::vector<std::int64_t>{50, 60, 45} << std::int64_t{40};
  // The cap has four digits and the tops two. The sum cannot pass 4 × 15 = 60, so the cap must
  // change nothing even though it has more columns to go through.
  QTest::newRow("four, cap longer than tops")
      << std::vector<std::int64_t>{15, 15, 15, 15} << std::int64_t{1000};
}

// The ranks list every tuple whose sum carries in no column (and keeps the cap) once, against a
// count of every tuple.
void TestOptions::noCarrySumsRankEveryTuple() {
  QFETCH(std::vector<std::int64_t>, tops);
  QFETCH(std::int64_t, cap);
  // Compares the numbers digit by digit from the units. No carried 1 has to be added in, because
  // the walk stops at the first column that carries. 27 and 12 give 9 and 3 and pass; 27 and 13
  // give 10 in the units and stop there.
  const auto carries = [](std::int64_t x, std::int64_t y) {
    for (; x > 0 || y > 0; x /= 10, y /= 10) {
      if (x % 10 + y % 10 > 9) return true;
    }
    return false;
  };
  std::set<std::vector<std::int64_t>> allowed;
  std::vector<std::int64_t> x(tops.size(), 0);
  for (;;) {
    std::int64_t sum = x[0];
    bool ok = true;
    for (std::size_t i = 1; i < x.size(); ++i) {
      // Tested against the running sum, not pair by pair, since three numbers can carry where no
      // two of them do: 4, 4 and 4 pass at 8 and carry at 12. &= keeps an earlier failure.
      ok &= !carries(sum, x[i]);
      sum += x[i];
    }
    if (ok && (cap < 0 || sum <= cap)) allowed.insert(x);
    // Steps the tuple like an odometer with place 0 turning fastest: places at their top go back
    // to 0 and the next one goes up by one. When every place has gone back, i reaches the size and
    // all tuples have been tried. A top of 0 is passed over at once.
    std::size_t i = 0;
    while (i < x.size() && x[i] == tops[i]) x[i++] = 0;
    if (i == x.size()) break;
    ++x[i];
  }
  const NoCarrySums sums(tops, cap < 0 ? std::nullopt : std::optional<std::int64_t>(cap));
  // Comes first because the ranks below run up to allowed.size(); at() is then never asked for a
  // rank beyond count().
  QCOMPARE(static_cast<std::size_t>(sums.count()), allowed.size());
  std::set<std::vector<std::int64_t>> ranked;
  for (std::size_t rank = 0; rank < allowed.size(); ++rank) ranked.insert(sums.at(rank));
  // As many ranks are read as there are allowed tuples, so equal sets also prove that no two ranks
  // gave the same tuple.
  QVERIFY(ranked == allowed);
}

// 乘除在口诀表内 over many real papers: every × and ÷ step of every question, read from its text,
// within the limits, and every question as the rules make one.
void TestOptions::everyStepInTheTable_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<int>("steps");
  addOptionColumns();
  QTest::addColumn<bool>("noRepeats");
  const ColumnRule any = ColumnRule::kAny, yes = ColumnRule::kYes, no = ColumnRule::kNo;
  const QStringList l9 = {"100", "100", "9", "9"}, l10 = {"100", "100", "10", "10"};
  const QStringList l2 = {"20", "20", "2", "2"}, l1 = {"20", "20", "1", "1"};
  // wide, like huge below, sets a × limit far above any multiplication table, so the limits alone
  // could not keep the factors small and the table rule has to do it.
  const QStringList mixed = {"20", "20", "10", "2"}, wide = {"100", "100", "3000", "3000"};
  const QStringList huge = {"100", "100", "2147483647", "1"};
  // clang-format off
  QTest::newRow("1 step ×÷ 9")                  << "md" << 1 << l9 << false << false << any << any << false;
  QTest::newRow("2 steps ×÷ 9")                 << "md" << 2 << l9 << false << false << any << any << false;
  QTest::newRow("2 steps ×÷ 10, no repeats")    << "md" << 2 << l10 << false << false << any << any << true;
  QTest::newRow("2 steps × 9")                  << "m" << 2 << l9 << false << false << any << any << false;
  QTest::newRow("2 steps ÷ 9")                  << "d" << 2 << l9 << false << false << any << any << false;
  QTest::newRow("3 steps ×÷ 9")                 << "md" << 3 << l9 << false << false << any << any << false;
  QTest::newRow("3 steps ×÷ 10")                << "md" << 3 << l10 << false << false << any << any << false;
  QTest::newRow("3 steps × 10")                 << "m" << 3 << l10 << false << false << any << any << false;
  QTest::newRow("3 steps ÷ 10, no repeats")     << "d" << 3 << l10 << false << false << any << any << true;
  QTest::newRow("2 steps ＋－×÷ 9")              << "asmd" << 2 << l9 << false << false << any << any << false;
  QTest::newRow("2 steps ＋－×÷ 9, neg.")        << "asmd" << 2 << l9 << true << false << any << any << false;
  QTest::newRow("3 steps ＋－×÷ 10")             << "asmd" << 3 << l10 << false << false << any << any << false;
  QTest::newRow("3 steps ＋－×÷ 10, neg.")       << "asmd" << 3 << l10 << true << false << any << any << true;
  QTest::newRow("3 steps ＋－×÷ × 10 ÷ 2")       << "asmd" << 3 << mixed << false << false << any << any << false;
  QTest::newRow("3 steps ×÷ 2")                 << "md" << 3 << l2 << false << false << any << any << false;
  QTest::newRow("3 steps ＋－×÷ 2, neg.")        << "asmd" << 3 << l2 << true << false << any << any << false;
  QTest::newRow("3 steps × 1")                  << "m" << 3 << l1 << false << false << any << any << false;
  QTest::newRow("3 steps ÷ 1")                  << "d" << 3 << l1 << false << false << any << any << false;
  QTest::newRow("3 steps ＋－× 1, neg.")         << "asm" << 3 << l1 << true << false << any << any << false;
  QTest::newRow("3 steps ×÷ 3000")              << "md" << 3 << wide << false << false << any << any << false;
  QTest::newRow("3 steps ＋－×÷ 3000, neg.")     << "asmd" << 3 << wide << true << false << any << any << false;
  QTest::newRow("3 steps × 2^31-1")             << "m" << 3 << huge << false << false << any << any << false;
  // Beside the other options.
  QTest::newRow("2 steps ＋－×÷ 9, within")      << "asmd" << 2 << QStringList{"20", "20", "9", "9"} << false << true << any << any << false;
  QTest::newRow("3 steps ＋－×÷ 10, within, neg.") << "asmd" << 3 << QStringList{"50", "50", "10", "10"} << true << true << any << any << false;
  QTest::newRow("3 steps ＋×÷ 9, within, carry")  << "amd" << 3 << QStringList{"100", "1", "9", "9"} << false << true << yes << any << false;
  QTest::newRow("3 steps －×÷ 10, no borrow, no repeats") << "smd" << 3 << QStringList{"1", "100", "10", "10"} << false << false << any << no << true;
  // clang-format on
}

void TestOptions::everyStepInTheTable() {
  QFETCH(QString, ops);
  QFETCH(int, steps);
  QFETCH(bool, noRepeats);
  ExerciseSettings s = optionRow(ops, steps);
  s.noRepeats = noRepeats;
  // Not a column: every row of this slot runs with the table rule on, and the other options come
  // from the row.
  s.withinTable = true;
  SeededSource random;
  std::set<std::string> signsSeen;
  for (int p = 0; p < kPapers; ++p) {
    std::set<std::string> texts;
    for (const Question& q : drawPaper(s, random, kPaperCount)) {
      const QString text = QString::fromStdString(q.questionText + q.answerText);
      // Three separate readings follow: the table for × and ÷ steps, the general rules for making
      // a question, then the row's options. Each has its own failure text, so a report shows which
      // of them was broken.
      const QString table = tableProblem(QString::fromStdString(q.questionText), s);
      QVERIFY2(table.isEmpty(), qPrintable(text + ": " + table));
      const QString rule = ruleProblem(q, s);
      QVERIFY2(rule.isEmpty(), qPrintable(text + ": " + rule));
      const QString options = optionProblem(q, s);
      QVERIFY2(options.isEmpty(), qPrintable(text + ": " + options));
      texts.insert(q.questionText);
      signsSeen.insert(q.op1 + q.op2 + q.op3);
    }
    if (noRepeats) QCOMPARE(int(texts.size()), kPaperCount);
  }
  for (const QChar letter : ops) {
    const OperatorSign sign = kSigns[QString("asmd").indexOf(letter)];
    // Unlike the check in everyQuestionKeepsTheOptions, the sign may stand at any step here, not
    // just the first.
    QVERIFY(std::any_of(signsSeen.begin(), signsSeen.end(), [&](const std::string& seen) {
      return seen.find(sign) != std::string::npos;
    }));
  }
}

// Under a × limit of 0 or 1 no factor beside a ÷ stays in the table: the paper ends at once with
// the kind of question named.
void TestOptions::tableLeavesNone_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<int>("steps");
  addOptionColumns();
  QTest::addColumn<QString>("message");
  const ColumnRule any = ColumnRule::kAny;
  // clang-format off
  QTest::newRow("2 steps ×÷, × 1") << "md" << 2 << QStringList{"1", "1", "1", "9"} << false << false << any << any
      << "乘法 1 以内出不了乘除都在口诀表内的□×□÷□这样的题，请改一改出题设置哟！";
  QTest::newRow("3 steps ÷×, × 0") << "md" << 3 << QStringList{"1", "1", "0", "5"} << true << false << any << any
      << "乘法 0 以内出不了乘除都在口诀表内的□×□×□÷□这样的题，请改一改出题设置哟！";
  // With the answer range on as well, the message no longer blames the × limit alone but names the
  // several options that could be relaxed.
  QTest::newRow("3 steps ＋×÷, × 1, within") << "amd" << 3 << QStringList{"20", "1", "1", "9"} << false << true << any << any
      << "这样的出题设置出不了合要求的□＋□×□÷□这样的题，请放宽乘除在口诀表内、得数范围、进位或退位的要求哟！";
  // clang-format on
}

void TestOptions::tableLeavesNone() {
  QFETCH(QString, ops);
  QFETCH(int, steps);
  QFETCH(QString, message);
  ExerciseSettings s = optionRow(ops, steps);
  s.withinTable = true;
  SeededSource random;
  try {
    (void)drawPaper(s, random, kPaperCount);
    QFAIL("a paper was drawn");
  } catch (const PaperOptionsError& e) {
    QCOMPARE(QString::fromUtf8(e.what()), message);
  }
  // One step asks nothing of the table.
  s.stepCount = 1;
  // The same settings, with withinTable still on, must now fill a whole paper. This stands outside
  // the try, so a PaperOptionsError here fails the test.
  QCOMPARE(int(drawPaper(s, random, kPaperCount).size()), kPaperCount);
}

// Under small limits the count the 友情提示 gives is the number of texts many papers bring, and a
// paper without repeats brings each of them once before any comes again.
void TestOptions::tableCounts() {
  ExerciseSettings s = optionSettings("md", 2, {"1", "1", "4", "3"}, false);
  s.withinTable = true;
  SeededSource random;
  std::set<std::string> seen;
  for (int p = 0; p < 200; ++p) {
    // 200 papers of 40 are 8000 draws, enough under limits this small to meet every text. A larger
    // × or ÷ limit would need more papers before seen could be trusted as the full list.
    for (const Question& q : drawPaper(s, random, kPaperCount)) seen.insert(q.questionText);
  }
  const std::optional<std::int64_t> count = differentQuestionCount(s);
  // Also guards the dereference below: without a count this comparison fails and leaves the slot
  // before *count is read.
  QCOMPARE(count, std::optional<std::int64_t>(seen.size()));
  s.noRepeats = true;
  // The paper is exactly as long as the count, so there is no room to spare: one repeated text
  // would push another out, and the final comparison of sets would show it.
  const std::vector<Question> paper = drawPaper(s, random, int(*count));
  std::set<std::string> once;
  for (const Question& q : paper) once.insert(q.questionText);
  QCOMPARE(once, seen);
}

// qExec runs every slot of the class and returns 0 when none failed, so the result can be used as
// an exit code or added to that of other test classes.
int runOptionTests(int argc, char** argv) {
  TestOptions t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_options.moc"
