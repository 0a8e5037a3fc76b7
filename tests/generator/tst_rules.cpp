// Every operand rule with scripted draws: the draws made (bounds, order, repeats), the question
// text and the answer text. Limits are 20 ＋, 30 －, 40 ×, 50 ÷ unless a row says otherwise.
#include <QTest>

#include "rule_script.h"

namespace {

// Streams one row in the column order that rules_data declares: ops, negative, limits, script,
// question, answer. The rows go through here or through both, so a new column has to be added in
// those two helpers and in rules() together.
void row(const char* name, const QString& ops, bool negative, const Script& script,
         const QString& question, const QString& answer, const QStringList& limits = kTestLimits) {
  QTest::newRow(name) << ops << negative << limits << script << question << answer;
}

// A row without subtraction draws alike with and without negatives.
void both(const char* name, const QString& ops, const Script& script, const QString& question,
          const QString& answer, const QStringList& limits = kTestLimits) {
  // The name is held as a QByteArray so that a suffix can be joined to it. The two rows differ in
  // the negative flag alone, so a rule that starts to depend on that flag fails in just one of
  // them, and the suffix tells which.
  const QByteArray base(name);
  QTest::newRow(base + ", negatives off") << ops << false << limits << script << question << answer;
  QTest::newRow(base + ", negatives on") << ops << true << limits << script << question << answer;
}

// `before`, `count` copies of the failing try `once`, then `rest`: a repeat that runs out of its
// table tries and draws its passing values directly.
Script afterFailedTries(const Script& before, int count, const Script& once, const Script& rest) {
  // The result holds before, count times once, and rest, in that order. With two draws before, 64
  // tries of two draws and one final draw, the script is 2 + 128 + 1 = 131 draws long.
  Script script = before;
  for (int i = 0; i < count; ++i) script.insert(script.end(), once.begin(), once.end());
  script.insert(script.end(), rest.begin(), rest.end());
  return script;
}

}  // namespace

// Two data-driven tests. Qt Test pairs each slot with the _data slot of the same name, runs that
// first to fill the table, then calls the test once per row. The rows of rules() must yield a
// question, those of failures() an exception.
class TestRules : public QObject {
  Q_OBJECT

 private slots:
  void rules_data();
  void rules();
  void failures_data();
  void failures();
};

// Each row is one complete conversation with the random source. In below(bound, value) the bound
// is what the generator must ask for and the value is what it gets back, so a changed bound fails
// the row even if the question would come out the same.
void TestRules::rules_data() {
  // The names must match the QFETCH variables in rules(), and the types and order must match what
  // row and both stream in.
  QTest::addColumn<QString>("ops");
  QTest::addColumn<bool>("negative");
  QTest::addColumn<QStringList>("limits");
  QTest::addColumn<Script>("script");
  QTest::addColumn<QString>("question");
  QTest::addColumn<QString>("answer");

  // One step.
  both("1 A＋B", "＋", {add(5), add(7)}, "5＋7＝", "12");
  // 3－9 is negative, so both operands are drawn again rather than swapped: the second pair 9, 3
  // gives 6.
  row("1 A－B repeats while negative", "－", false, {sub(3), sub(9), sub(9), sub(3)}, "9－3＝",
      "6");
  row("1 A－B negatives", "－", true, {sub(3), sub(9)}, "3－9＝", "-6");
  // With a limit of 0 both draws come back 0. The difference 0 is not negative, so the first pair
  // stands and nothing repeats.
  row("1 A－B subLimit 0", "－", false, {below(0, 0), below(0, 0)}, "0－0＝", "0",
      {"20", "0", "40", "50"});
  both("1 A×B", "×", {mul(6), mul(7)}, "6×7＝", "42");
  // The divisor is drawn first, then the quotient, and the dividend is their product. Divisor 0
  // rejects the pair after its quotient 5 was drawn too; then 4 and 0 give 0×4 = 0 as the
  // dividend.
  both("1 A÷B repeats a zero divisor, quotient 0 allowed", "÷",
       {plainDiv(0), plainDiv(5), plainDiv(4), plainDiv(0)}, "0÷4＝", "0");
  both("1 A÷B", "÷", {plainDiv(7), plainDiv(6)}, "42÷7＝", "6");
  // Below 2 the divisor can be 0 or 1, and the repeat leaves 1 as the one usable value.
  both("1 A÷B divLimit 2", "÷", {below(2, 1), below(2, 1)}, "1÷1＝", "1", {"20", "30", "40", "2"});
  // A single draw is expected here, the quotient. A divisor drawn below 1 could only be 0 and
  // would be rejected forever, so it is set to 1 without a draw.
  both("1 A÷B divLimit 1 divides by 1", "÷", {below(1, 0)}, "0÷1＝", "0", {"20", "30", "40", "1"});
  both("1 A÷B divLimit 0 divides by 1", "÷", {below(0, 0)}, "0÷1＝", "0", {"20", "30", "40", "0"});
  // The negative limit reaches the random source unchanged as the bound, and still no divisor is
  // drawn.
  both("1 A÷B negative divLimit divides by 1", "÷", {below(-7, 0)}, "0÷1＝", "0",
       {"20", "30", "40", "-7"});

  // Two steps, in the order tried.
  both("2.1 A＋B＋C", "＋＋", {add(1), add(2), add(3)}, "1＋2＋3＝", "6");
  // The check on A－B comes before C is drawn: 2－5 fails, 8－1 passes, and only then does the script
  // hold add(4).
  row("2.2 A－B＋C repeats A, B", "－＋", false, {sub(2), sub(5), sub(8), sub(1), add(4)},
      "8－1＋4＝", "11");
  row("2.2 A－B＋C negatives", "－＋", true, {sub(2), sub(5), add(4)}, "2－5＋4＝", "1");
  both("2.3 A×B＋C", "×＋", {mul(3), mul(4), add(5)}, "3×4＋5＝", "17");
  // In the longer questions too the divisor comes before the quotient: 6 and 7 make the dividend
  // 42, which is why the division comes out even.
  both("2.4 A÷B＋C", "÷＋", {div(6), div(7), add(2)}, "42÷6＋2＝", "9");
  // 1＋2－9 = －6 throws away all three operands, not just C. The second try ends at exactly 0, which
  // passes.
  row("2.5 A＋B－C repeats all three", "＋－", false,
      {add(1), add(2), sub(9), add(4), add(5), sub(9)}, "4＋5－9＝", "0");
  // After 64 failed tries C is drawn only below 2 × addLimit − 1, beyond which no A＋B reaches.
  const QStringList addTwo = {"2", "30", "40", "50"};
  // One try that must fail when addLimit is 2: A and B are 0 and C is 29, so the value is －29. C
  // is still asked for with the full subLimit of 30.
  const Script sumMinusFails = {below(2, 0), below(2, 0), below(30, 29)};
  // The boundary of the table: 63 failures and a pass on try 64, whose C still has the bound 30.
  // One failure more and the next row's narrower bound applies.
  row("2.5 A＋B－C passes on its 64th try as the table reads", "＋－", false,
      afterFailedTries({}, 63, sumMinusFails, {below(2, 1), below(2, 1), below(30, 2)}),
      "1＋1－2＝", "0", addTwo);
  // The bound of C is now 2×2－1 = 3, so C is at most 2, the largest A＋B. The check still applies:
  // 1＋0－2 = －1 is drawn again, 1＋1－2 = 0 passes.
  row("2.5 A＋B－C after 64 tries C below 3, again while negative", "＋－", false,
      afterFailedTries(
          {}, 64, sumMinusFails,
          {below(2, 1), below(2, 0), below(3, 2), below(2, 1), below(2, 1), below(3, 2)}),
      "1＋1－2＝", "0", addTwo);
  row("2.5 A＋B－C negatives", "＋－", true, {add(1), add(2), sub(9)}, "1＋2－9＝", "-6");
  // 4－6 fails before C is reached. Then 9－2 = 7 becomes the bound of C, so C is at most 6 and at
  // least 1 is left over.
  row("2.6 A－B－C repeats, C below A－B", "－－", false,
      {sub(4), sub(6), sub(9), sub(2), below(7, 3)}, "9－2－3＝", "4");
  // A－B = 0 gives the bound 0, which returns 0, so equal operands need no repeat.
  row("2.6 A－B－C A equals B", "－－", false, {sub(5), sub(5), below(0, 0)}, "5－5－0＝", "0");
  row("2.6 A－B－C negatives", "－－", true, {sub(4), sub(6), sub(9)}, "4－6－9＝", "-11");
  // Without negatives the bound of C is the smaller of the product and subLimit. Here 3×4 = 12 is
  // below 30, so 12 is asked for.
  row("2.7 A×B－C product below subLimit", "×－", false, {mul(3), mul(4), below(12, 5)}, "3×4－5＝",
      "7");
  row("2.7 A×B－C product 0", "×－", false, {mul(0), mul(9), below(0, 0)}, "0×9－0＝", "0");
  // 5×6 = 30 meets the limit exactly, where both choices give the bound 30; C = 29 leaves the
  // smallest remainder, 1.
  row("2.7 A×B－C product equal to subLimit", "×－", false, {mul(5), mul(6), sub(29)}, "5×6－29＝",
      "1");
  // The product 42 exceeds subLimit, so the bound stays 30.
  row("2.7 A×B－C product above subLimit", "×－", false, {mul(6), mul(7), sub(29)}, "6×7－29＝",
      "13");
  row("2.7 A×B－C negatives", "×－", true, {mul(3), mul(4), sub(20)}, "3×4－20＝", "-8");
  // The same choice of bound as for A×B－C, made with the quotient: 4 is below 30 here, while 40 in
  // the next row leaves the bound at 30.
  row("2.8 A÷B－C quotient below subLimit", "÷－", false, {div(3), div(4), below(4, 3)},
      "12÷3－3＝", "1");
  row("2.8 A÷B－C quotient above subLimit", "÷－", false, {div(2), div(40), sub(29)}, "80÷2－29＝",
      "11");
  row("2.8 A÷B－C negatives", "÷－", true, {div(3), div(4), sub(20)}, "12÷3－20＝", "-16");
  both("2.9 A＋B×C", "＋×", {add(5), mul(3), mul(4)}, "5＋3×4＝", "17");
  // B and C are drawn before A. The draw for A is then a margin on top of the product, 12 + 5 =
  // 17, so no repeat is needed and the answer equals the margin.
  row("2.10 A－B×C minuend raised", "－×", false, {mul(3), mul(4), sub(5)}, "17－3×4＝", "5");
  // With negatives the same draws are made in the same order, but 5 is A itself and the answer is
  // 5－12 = －7.
  row("2.10 A－B×C negatives", "－×", true, {mul(3), mul(4), sub(5)}, "5－3×4＝", "-7");
  both("2.11 A×B×C", "××", {mul(2), mul(3), mul(4)}, "2×3×4＝", "24");
  both("2.12 A÷B×C", "÷×", {div(5), div(3), mul(7)}, "15÷5×7＝", "21");
  both("2.13 A＋B÷C", "＋÷", {add(9), div(4), div(6)}, "9＋24÷4＝", "15");
  row("2.14 A－B÷C minuend raised", "－÷", false, {div(4), div(6), sub(7)}, "13－24÷4＝", "7");
  row("2.14 A－B÷C negatives", "－÷", true, {div(4), div(6), sub(7)}, "7－24÷4＝", "1");
  both("2.15 A×B÷C", "×÷", {mul(7), div(4), div(6)}, "7×24÷4＝", "42");
  // Both divisors come first, then the final quotient. The dividend is 3×4×5 = 60, so each
  // division on the way is even: 60÷3 = 20, 20÷4 = 5.
  both("2.16 A÷B÷C", "÷÷", {div(3), div(4), div(5)}, "60÷3÷4＝", "5");
  // A draw of 0 becomes the operand 1 here, so the dividend is 1 as well and no divisor needs a
  // repeat.
  both("2.16 A÷B÷C divLimit 0", "÷÷", {below(0, 0), below(0, 0), below(0, 0)}, "1÷1÷1＝", "1",
       {"20", "30", "40", "0"});

  // Three steps ending in ＋: the two-step draws, then D = rnd(addLimit).
  both("3.1 A＋B＋C＋D", "＋＋＋", {add(1), add(2), add(3), add(4)}, "1＋2＋3＋4＝", "10");
  row("3.2 A－B＋C＋D repeats A, B", "－＋＋", false,
      {sub(2), sub(5), sub(8), sub(1), add(4), add(3)}, "8－1＋4＋3＝", "14");
  row("3.2 A－B＋C＋D negatives", "－＋＋", true, {sub(2), sub(5), add(4), add(3)}, "2－5＋4＋3＝",
      "4");
  both("3.3 A×B＋C＋D", "×＋＋", {mul(3), mul(4), add(5), add(6)}, "3×4＋5＋6＝", "23");
  both("3.4 A÷B＋C＋D", "÷＋＋", {div(6), div(7), add(2), add(3)}, "42÷6＋2＋3＝", "12");
  both("3.4 A÷B＋C＋D divLimit 0", "÷＋＋", {below(0, 0), below(0, 0), add(3), add(4)},
       "1÷1＋3＋4＝", "8", {"20", "30", "40", "0"});
  // The repeat looks at A＋B－C alone. D is drawn once, after the try that passes, and cannot rescue
  // a negative value on the way.
  row("3.5 A＋B－C＋D repeats A, B, C before D", "＋－＋", false,
      {add(1), add(2), sub(9), add(4), add(5), sub(9), add(7)}, "4＋5－9＋7＝", "7");
  row("3.5 A＋B－C＋D after 64 tries, D after the direct draw", "＋－＋", false,
      afterFailedTries({}, 64, {below(2, 0), below(2, 0), below(30, 29)},
                       {below(2, 1), below(2, 1), below(3, 1), below(2, 1)}),
      "1＋1－1＋1＝", "2", {"2", "30", "40", "50"});
  row("3.5 A＋B－C＋D negatives", "＋－＋", true, {add(1), add(2), sub(9), add(7)}, "1＋2－9＋7＝",
      "1");
  row("3.6 A－B－C＋D", "－－＋", false, {sub(4), sub(6), sub(9), sub(2), below(7, 3), add(5)},
      "9－2－3＋5＝", "9");
  row("3.6 A－B－C＋D negatives", "－－＋", true, {sub(4), sub(6), sub(9), add(5)}, "4－6－9＋5＝",
      "-6");
  row("3.7 A×B－C＋D product below subLimit", "×－＋", false,
      {mul(3), mul(4), below(12, 5), add(6)}, "3×4－5＋6＝", "13");
  row("3.7 A×B－C＋D product above subLimit", "×－＋", false, {mul(6), mul(7), sub(29), add(1)},
      "6×7－29＋1＝", "14");
  row("3.7 A×B－C＋D negatives", "×－＋", true, {mul(3), mul(4), sub(20), add(6)}, "3×4－20＋6＝",
      "-2");
  row("3.8 A÷B－C＋D", "÷－＋", false, {div(3), div(4), below(4, 3), add(6)}, "12÷3－3＋6＝", "7");
  row("3.8 A÷B－C＋D negatives", "÷－＋", true, {div(3), div(4), sub(20), add(6)}, "12÷3－20＋6＝",
      "-10");
  both("3.9 A＋B×C＋D", "＋×＋", {add(5), mul(3), mul(4), add(6)}, "5＋3×4＋6＝", "23");
  row("3.10 A－B×C＋D", "－×＋", false, {mul(3), mul(4), sub(5), add(6)}, "17－3×4＋6＝", "11");
  // subLimit bounds the margin, not A: 7×8 + 9 = 65 is far above the limit of 10.
  row("3.10 A－B×C＋D subLimit 10", "－×＋", false, {mul(7), mul(8), below(10, 9), add(2)},
      "65－7×8＋2＝", "11", {"20", "10", "40", "50"});
  row("3.10 A－B×C＋D negatives", "－×＋", true, {mul(3), mul(4), sub(5), add(6)}, "5－3×4＋6＝",
      "-1");
  both("3.11 A×B×C＋D", "××＋", {mul(2), mul(3), mul(4), add(5)}, "2×3×4＋5＝", "29");
  both("3.12 A÷B×C＋D", "÷×＋", {div(5), div(3), mul(7), add(1)}, "15÷5×7＋1＝", "22");
  both("3.13 A＋B÷C＋D", "＋÷＋", {add(9), div(4), div(6), add(1)}, "9＋24÷4＋1＝", "16");
  row("3.14 A－B÷C＋D", "－÷＋", false, {div(4), div(6), sub(7), add(2)}, "13－24÷4＋2＝", "9");
  row("3.14 A－B÷C＋D negatives", "－÷＋", true, {div(4), div(6), sub(7), add(2)}, "7－24÷4＋2＝",
      "3");
  both("3.15 A×B÷C＋D", "×÷＋", {mul(7), div(4), div(6), add(1)}, "7×24÷4＋1＝", "43");
  both("3.16 A÷B÷C＋D", "÷÷＋", {div(3), div(4), div(5), add(2)}, "60÷3÷4＋2＝", "7");

  // Three steps ending in －: D = rnd(trunc(X)) below the first part X, or rnd(subLimit).
  row("3.17 A＋B＋C－D", "＋＋－", false, {add(1), add(2), add(3), below(6, 4)}, "1＋2＋3－4＝",
      "2");
  // D is bounded by the whole first part, 99＋99＋99 = 297, and subLimit 10 does not cap it, unlike
  // the C of A×B－C.
  row("3.17 A＋B＋C－D bound beyond subLimit", "＋＋－", false,
      {below(100, 99), below(100, 99), below(100, 99), below(297, 296)}, "99＋99＋99－296＝", "1",
      {"100", "10", "40", "50"});
  // subLimit is text that is no number, so reading it would throw. The row passes only if D takes
  // its bound from the sum 0 without touching that limit.
  row("3.17 A＋B＋C－D addLimit 1 never reads subLimit", "＋＋－", false,
      {below(1, 0), below(1, 0), below(1, 0), below(0, 0)}, "0＋0＋0－0＝", "0",
      {"1", "x", "40", "50"});
  row("3.17 A＋B＋C－D negatives", "＋＋－", true, {add(1), add(2), add(3), sub(25)},
      "1＋2＋3－25＝", "-19");
  row("3.18 A－B＋C－D", "－＋－", false, {sub(2), sub(5), sub(8), sub(1), add(4), below(11, 10)},
      "8－1＋4－10＝", "1");
  row("3.18 A－B＋C－D negatives", "－＋－", true, {sub(2), sub(5), add(4), sub(9)}, "2－5＋4－9＝",
      "-8");
  row("3.19 A×B＋C－D", "×＋－", false, {mul(3), mul(4), add(5), below(17, 16)}, "3×4＋5－16＝",
      "1");
  row("3.19 A×B＋C－D negatives", "×＋－", true, {mul(3), mul(4), add(5), sub(20)}, "3×4＋5－20＝",
      "-3");
  row("3.20 A÷B＋C－D", "÷＋－", false, {div(6), div(7), add(2), below(9, 8)}, "42÷6＋2－8＝", "1");
  row("3.20 A÷B＋C－D negatives", "÷＋－", true, {div(6), div(7), add(2), sub(29)}, "42÷6＋2－29＝",
      "-20");
  row("3.21 A＋B－C－D", "＋－－", false,
      {add(1), add(2), sub(9), add(4), add(5), sub(3), below(6, 5)}, "4＋5－3－5＝", "1");
  row("3.21 A＋B－C－D negatives", "＋－－", true, {add(1), add(2), sub(9), sub(4)}, "1＋2－9－4＝",
      "-10");
  // The bounds follow the running value: 9－2 = 7 bounds C, and 7－3 = 4 bounds D.
  row("3.22 A－B－C－D", "－－－", false,
      {sub(4), sub(6), sub(9), sub(2), below(7, 3), below(4, 2)}, "9－2－3－2＝", "2");
  row("3.22 A－B－C－D negatives", "－－－", true, {sub(0), sub(29), sub(29), sub(29)},
      "0－29－29－29＝", "-87");
  row("3.23 A×B－C－D", "×－－", false, {mul(3), mul(4), below(12, 5), below(7, 6)}, "3×4－5－6＝",
      "1");
  // subLimit 100 lets the product 42 bound C. The next row draws the same question under subLimit
  // 30, where C is asked for below 30; D's bound is 42－12 = 30 in both.
  row("3.23 A×B－C－D subLimit 100", "×－－", false, {mul(6), mul(7), below(42, 12), below(30, 29)},
      "6×7－12－29＝", "1", {"20", "100", "40", "50"});
  row("3.23 A×B－C－D product above subLimit", "×－－", false,
      {mul(6), mul(7), sub(12), below(30, 29)}, "6×7－12－29＝", "1");
  row("3.23 A×B－C－D negatives", "×－－", true, {mul(3), mul(4), sub(20), sub(7)}, "3×4－20－7＝",
      "-15");
  // 4－3 leaves 1, so D is drawn below 1 and can only be 0.
  row("3.24 A÷B－C－D", "÷－－", false, {div(3), div(4), below(4, 3), below(1, 0)}, "12÷3－3－0＝",
      "1");
  row("3.24 A÷B－C－D negatives", "÷－－", true, {div(3), div(4), sub(20), sub(5)}, "12÷3－20－5＝",
      "-21");
  row("3.25 A＋B×C－D", "＋×－", false, {add(5), mul(3), mul(4), below(17, 16)}, "5＋3×4－16＝",
      "1");
  row("3.25 A＋B×C－D negatives", "＋×－", true, {add(5), mul(3), mul(4), sub(20)}, "5＋3×4－20＝",
      "-3");
  // The margin 5 is the value of A－B×C, so it also bounds D.
  row("3.26 A－B×C－D", "－×－", false, {mul(3), mul(4), sub(5), below(5, 4)}, "17－3×4－4＝", "1");
  row("3.26 A－B×C－D negatives", "－×－", true, {mul(3), mul(4), sub(5), sub(6)}, "5－3×4－6＝",
      "-13");
  row("3.27 A×B×C－D", "××－", false, {mul(2), mul(3), mul(4), below(24, 23)}, "2×3×4－23＝", "1");
  // The bound 8×10^18 needs more than 32 bits but stays below 2^63. Neighbouring doubles are 1024
  // apart at this size, so taking away 123 leaves the answer at 8E18.
  row("3.27 A×B×C－D bound above 2^31", "××－", false,
      {below(2147483647, 2000000), below(2147483647, 2000000), below(2147483647, 2000000),
       below(8000000000000000000, 123)},
      "2000000×2000000×2000000－123＝", "8E18", {"20", "30", "2147483647", "50"});
  row("3.27 A×B×C－D negatives", "××－", true, {mul(2), mul(3), mul(4), sub(29)}, "2×3×4－29＝",
      "-5");
  row("3.28 A÷B×C－D", "÷×－", false, {div(5), div(3), mul(7), below(21, 20)}, "15÷5×7－20＝", "1");
  row("3.28 A÷B×C－D negatives", "÷×－", true, {div(5), div(3), mul(7), sub(29)}, "15÷5×7－29＝",
      "-8");
  row("3.29 A＋B÷C－D", "＋÷－", false, {add(9), div(4), div(6), below(15, 14)}, "9＋24÷4－14＝",
      "1");
  row("3.29 A＋B÷C－D negatives", "＋÷－", true, {add(9), div(4), div(6), sub(20)}, "9＋24÷4－20＝",
      "-5");
  row("3.30 A－B÷C－D", "－÷－", false, {div(4), div(6), sub(7), below(7, 6)}, "13－24÷4－6＝",
      "1");
  row("3.30 A－B÷C－D negatives", "－÷－", true, {div(4), div(6), sub(7), sub(9)}, "7－24÷4－9＝",
      "-8");
  row("3.31 A×B÷C－D", "×÷－", false, {mul(7), div(4), div(6), below(42, 41)}, "7×24÷4－41＝", "1");
  row("3.31 A×B÷C－D negatives", "×÷－", true, {mul(7), div(4), div(6), sub(29)}, "7×24÷4－29＝",
      "13");
  row("3.32 A÷B÷C－D", "÷÷－", false, {div(3), div(4), div(5), below(5, 4)}, "60÷3÷4－4＝", "1");
  row("3.32 A÷B÷C－D negatives", "÷÷－", true, {div(3), div(4), div(5), sub(9)}, "60÷3÷4－9＝",
      "-4");

  // Three steps ending in × or ÷: rows of their own.
  both("4.1 A＋B＋C×D", "＋＋×", {add(1), add(2), mul(3), mul(4)}, "1＋2＋3×4＝", "15");
  // A and B are settled before C and D are drawn, since a later product cannot make up for 2－5
  // being negative on the way.
  row("4.2 A－B＋C×D repeats A, B before C, D", "－＋×", false,
      {sub(2), sub(5), sub(8), sub(1), mul(3), mul(4)}, "8－1＋3×4＝", "19");
  row("4.2 A－B＋C×D negatives", "－＋×", true, {sub(2), sub(5), mul(3), mul(4)}, "2－5＋3×4＝",
      "9");
  both("4.3 A×B＋C×D", "×＋×", {mul(2), mul(3), mul(4), mul(5)}, "2×3＋4×5＝", "26");
  both("4.4 A÷B＋C×D", "÷＋×", {div(6), div(7), mul(3), mul(4)}, "42÷6＋3×4＝", "19");
  // B is drawn last and built as C×D plus the margin, 12 + 5 = 17. The answer is then A plus the
  // margin, 7 + 5 = 12, and never negative.
  row("4.5 A＋B－C×D B built from the margin", "＋－×", false, {add(7), mul(3), mul(4), ten(5)},
      "7＋17－3×4＝", "12");
  row("4.5 A＋B－C×D negatives", "＋－×", true, {add(7), mul(3), mul(4), add(2)}, "7＋2－3×4＝",
      "-3");
  // A has to cover both things taken away: 4 + 12 + 5 = 21, which leaves the margin 5 as the
  // answer.
  row("4.6 A－B－C×D A built from the margin", "－－×", false, {sub(4), mul(3), mul(4), ten(5)},
      "21－4－3×4＝", "5");
  row("4.6 A－B－C×D negatives", "－－×", true, {sub(4), mul(3), mul(4), sub(9)}, "9－4－3×4＝",
      "-7");
  // Only the second product is drawn again: A×B = 6 stays, 4×5 = 20 is too large, and 1×6 = 6
  // passes with the answer 0.
  row("4.7 A×B－C×D repeats C, D", "×－×", false, {mul(2), mul(3), mul(4), mul(5), mul(1), mul(6)},
      "2×3－1×6＝", "0");
  row("4.7 A×B－C×D negatives", "×－×", true, {mul(2), mul(3), mul(4), mul(5)}, "2×3－4×5＝",
      "-14");
  row("4.7 A×B－C×D mulLimit 1", "×－×", false,
      {below(1, 0), below(1, 0), below(1, 0), below(1, 0)}, "0×0－0×0＝", "0",
      {"20", "30", "1", "50"});
  // The quotient 4 is kept while C×D repeats: 3×2 = 6 is too large, 1×4 passes.
  row("4.8 A÷B－C×D repeats C, D", "÷－×", false, {div(3), div(4), mul(3), mul(2), mul(1), mul(4)},
      "12÷3－1×4＝", "0");
  // After 64 failed tries one draw picks a cell of the staircase that holds the passing C, D:
  // column 0 (40 cells), then columns [1,2), [2,4), ... [32,40), each 1 high under A×B = 0.
  row("4.7 A×B－C×D after 64 tries one draw under the staircase", "×－×", false,
      afterFailedTries({mul(0), mul(5)}, 64, {mul(39), mul(39)}, {below(79, 45)}), "0×5－6×0＝",
      "0");
  // Under A÷B = 1 column 1 is 2 high: 40 + 2 + 2 + 4 + 8 + 16 + 8 cells.
  row("4.8 A÷B－C×D after 64 tries one draw under the staircase", "÷－×", false,
      afterFailedTries({div(3), div(1)}, 64, {mul(39), mul(39)}, {below(80, 41)}), "3÷3－1×1＝",
      "0");
  row("4.8 A÷B－C×D negatives", "÷－×", true, {div(3), div(4), mul(3), mul(2)}, "12÷3－3×2＝",
      "-2");
  both("4.9 A＋B×C×D", "＋××", {add(7), mul(2), mul(3), mul(4)}, "7＋2×3×4＝", "31");
  row("4.10 A－B×C×D A built from the margin", "－××", false, {mul(2), mul(3), mul(4), ten(5)},
      "29－2×3×4＝", "5");
  row("4.10 A－B×C×D negatives", "－××", true, {mul(2), mul(5), mul(4), sub(3)}, "3－2×5×4＝",
      "-37");
  both("4.11 A×B×C×D", "×××", {mul(1), mul(2), mul(3), mul(4)}, "1×2×3×4＝", "24");
  both("4.11 A×B×C×D mulLimit 0", "×××", {below(0, 0), below(0, 0), below(0, 0), below(0, 0)},
       "0×0×0×0＝", "0", {"20", "30", "0", "50"});
  both("4.12 A÷B×C×D", "÷××", {div(5), div(3), mul(2), mul(4)}, "15÷5×2×4＝", "24");
  both("4.13 A＋B÷C×D", "＋÷×", {add(9), div(4), div(6), mul(2)}, "9＋24÷4×2＝", "21");
  // Here the margin is a sub draw, where the row for A－B×C×D uses a ten draw. A is 24÷4×2 + 7 =
  // 19.
  row("4.14 A－B÷C×D margin from subLimit", "－÷×", false, {div(4), div(6), mul(2), sub(7)},
      "19－24÷4×2＝", "7");
  row("4.14 A－B÷C×D negatives", "－÷×", true, {div(4), div(6), mul(2), sub(7)}, "7－24÷4×2＝",
      "-5");
  both("4.15 A×B÷C×D", "×÷×", {mul(7), div(4), div(6), mul(2)}, "7×24÷4×2＝", "84");
  both("4.16 A÷B÷C×D", "÷÷×", {div(3), div(4), div(5), mul(2)}, "60÷3÷4×2＝", "10");
  both("4.17 A＋B＋C÷D", "＋＋÷", {add(1), add(2), div(4), div(6)}, "1＋2＋24÷4＝", "9");
  row("4.18 A－B＋C÷D repeats A, B before D", "－＋÷", false,
      {sub(2), sub(5), sub(8), sub(1), div(4), div(6)}, "8－1＋24÷4＝", "13");
  row("4.18 A－B＋C÷D negatives", "－＋÷", true, {sub(2), sub(5), div(4), div(6)}, "2－5＋24÷4＝",
      "3");
  both("4.19 A×B＋C÷D", "×＋÷", {mul(2), mul(3), div(4), div(6)}, "2×3＋24÷4＝", "12");
  both("4.20 A÷B＋C÷D two quotients", "÷＋÷", {div(3), div(5), div(4), div(6)}, "15÷3＋24÷4＝",
       "11");
  // The margin goes on top of the quotient, not of C: B = 6 + 5 = 11, and the answer is 7 + 5 =
  // 12.
  row("4.21 A＋B－C÷D B built from the margin", "＋－÷", false, {add(7), div(4), div(6), ten(5)},
      "7＋11－24÷4＝", "12");
  row("4.21 A＋B－C÷D negatives draw B from subLimit", "＋－÷", true,
      {add(7), div(4), div(6), sub(2)}, "7＋2－24÷4＝", "3");
  row("4.22 A－B－C÷D A built from the margin", "－－÷", false, {sub(4), div(4), div(6), ten(5)},
      "15－4－24÷4＝", "5");
  row("4.22 A－B－C÷D negatives", "－－÷", true, {sub(4), div(4), div(6), sub(9)}, "9－4－24÷4＝",
      "-1");
  // The first C÷D is built from divisor 4 and quotient 1, and 6－1 = 5 is not negative, so no plain
  // draw follows.
  row("4.23 A×B－C÷D first draw stands", "×－÷", false, {mul(2), mul(3), div(4), div(1)},
      "2×3－4÷4＝", "5");
  // 2－6÷2 is negative, so the repeat draws C = 5 directly instead of as a multiple of D. 5÷3 fits
  // under 2 but is not even, which is how an answer with a fraction arises.
  row("4.23 A×B－C÷D repeat draws C plainly", "×－÷", false,
      {mul(2), mul(1), div(2), div(3), plainDiv(5), div(3)}, "2×1－5÷3＝", "0.333");
  // Under a product of 0 a positive C÷D never passes, so 6÷2 and 4÷2 are both rejected and the
  // repeat ends at C = 0, whatever D is.
  row("4.23 A×B－C÷D product 0 waits for C 0", "×－÷", false,
      {mul(0), mul(5), div(2), div(3), plainDiv(4), div(2), plainDiv(0), div(7)}, "0×5－0÷7＝",
      "0");
  // The first, even draw is not counted among the 64 repeats. After them D alone is drawn and C is
  // set to 0, so the script has 2 + 2 + 128 + 1 = 133 draws.
  row("4.23 A×B－C÷D product 0, after 64 repeats C is 0", "×－÷", false,
      afterFailedTries({mul(0), mul(5), div(2), div(3)}, 64, {plainDiv(4), div(2)}, {div(7)}),
      "0×5－0÷7＝", "0");
  row("4.23 A×B－C÷D negatives", "×－÷", true, {mul(2), mul(1), div(2), div(3)}, "2×1－6÷2＝",
      "-1");
  // The repeat keeps the second division even by drawing divisor and quotient anew: quotient 5
  // exceeds 6÷3 = 2, then 2 and 1 give 2÷2.
  row("4.24 A÷B－C÷D repeats D, q2", "÷－÷", false,
      {div(3), div(2), div(4), div(5), div(2), div(1)}, "6÷3－2÷2＝", "1");
  row("4.24 A÷B－C÷D divLimit 1", "÷－÷", false,
      {below(1, 0), below(1, 0), below(1, 0), below(1, 0)}, "1÷1－1÷1＝", "0",
      {"20", "30", "40", "1"});
  // The direct draw of q2 has the bound 1 + 1 = 2 and is raised by one: a draw of 1 means quotient
  // 2, which is still too large, and a draw of 0 means 1, so C = 6×1.
  row("4.24 A÷B－C÷D after 64 tries q2 below trunc(A÷B) + 1", "÷－÷", false,
      afterFailedTries({div(3), div(1)}, 64, {div(4), div(5)},
                       {div(6), below(2, 1), div(6), below(2, 0)}),
      "3÷3－6÷6＝", "0");
  row("4.24 A÷B－C÷D negatives", "÷－÷", true, {div(3), div(2), div(4), div(5)}, "6÷3－20÷4＝",
      "-3");
  both("4.25 A＋B×C÷D", "＋×÷", {add(7), mul(3), div(4), div(6)}, "7＋3×24÷4＝", "25");
  // A covers the whole of 3×24÷4 = 18 plus the margin 5.
  row("4.26 A－B×C÷D A built from the margin", "－×÷", false, {mul(3), div(4), div(6), ten(5)},
      "23－3×24÷4＝", "5");
  row("4.26 A－B×C÷D negatives", "－×÷", true, {mul(3), div(4), div(6), sub(9)}, "9－3×24÷4＝",
      "-9");
  both("4.27 A×B×C÷D", "××÷", {mul(2), mul(3), div(4), div(6)}, "2×3×24÷4＝", "36");
  // Each dividend is a multiple of its own divisor. Worked left to right, 15÷3 = 5, 5×24 = 120 and
  // 120÷4 = 30, with no fraction on the way.
  both("4.28 A÷B×C÷D two quotients", "÷×÷", {div(3), div(5), div(4), div(6)}, "15÷3×24÷4＝", "30");
  both("4.29 A＋B÷C÷D", "＋÷÷", {add(7), div(2), div(3), div(4)}, "7＋24÷2÷3＝", "11");
  row("4.30 A－B÷C÷D margin from subLimit", "－÷÷", false, {div(2), div(3), div(4), sub(7)},
      "11－24÷2÷3＝", "7");
  row("4.30 A－B÷C÷D negatives", "－÷÷", true, {div(2), div(3), div(4), sub(7)}, "7－24÷2÷3＝",
      "3");
  both("4.31 A×B÷C÷D", "×÷÷", {mul(5), div(2), div(3), div(4)}, "5×24÷2÷3＝", "20");
  // The dividend is the product of all four draws, 2×3×4×5 = 120, and the last draw is the answer.
  both("4.32 A÷B÷C÷D", "÷÷÷", {div(2), div(3), div(4), div(5)}, "120÷2÷3÷4＝", "5");
  both("4.32 A÷B÷C÷D divLimit 0", "÷÷÷", {below(0, 0), below(0, 0), below(0, 0), below(0, 0)},
       "1÷1÷1÷1＝", "1", {"20", "30", "40", "0"});
  both("4.32 A÷B÷C÷D divLimit 1", "÷÷÷", {below(1, 0), below(1, 0), below(1, 0), below(1, 0)},
       "1÷1÷1÷1＝", "1", {"20", "30", "40", "1"});
}

// Runs one row: the generator is fed the script, then the leftover draws, the question text, the
// answer text and the reseed count are checked.
void TestRules::rules() {
  QFETCH(QString, ops);
  QFETCH(bool, negative);
  QFETCH(QStringList, limits);
  QFETCH(Script, script);
  QFETCH(QString, question);
  QFETCH(QString, answer);

  // The source is made anew for each row, so no draw carries over from one row to the next.
  ScriptedRandom random(script);
  const auto signs = signsOf(ops);
  // Declared outside the try block because the checks after it read the result.
  Question q;
  try {
    // All three signs are indexed even for one-step rows, so signsOf has to return at least three
    // entries whatever the length of ops.
    q = drawQuestionFor(settingsWith(limits, negative), random, signs[0], signs[1], signs[2]);
  } catch (const std::exception& e) {
    // Turns an exception into a failure of this row with its message, and returns before the
    // checks could look at a question that was never drawn.
    QFAIL(e.what());
  }
  // Draws left over mean the generator stopped early, for instance by skipping a repeat, even if
  // the texts happen to match.
  QVERIFY2(random.unusedDraws().empty(), random.unusedDraws().c_str());
  QCOMPARE(QString::fromStdString(q.questionText), question);
  QCOMPARE(QString::fromStdString(q.answerText), answer);
  // Drawing a question must not reseed the source; that is left to the caller.
  QCOMPARE(random.reseeds(), 0);
}

// A failure stops the question at the draw that meets it: the draws before it are made, none after.
void TestRules::failures_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<bool>("negative");
  QTest::addColumn<QStringList>("limits");
  QTest::addColumn<Script>("script");
  QTest::addColumn<QString>("message");

  // The largest signed 32-bit value, so it still reads as a valid limit.
  const QString huge = "2147483647";
  // The scripted value lies far below its bound, so each draw is valid by itself and only the
  // product of three goes out of range: 2^63 is one more than a signed 64-bit integer can hold.
  const ScriptedDraw factor{2147483647, 2097152};  // 2^21: three of them make 2^63
  // A depends on addLimit alone and is drawn first; mulLimit is not read until the product needs
  // it, so its error comes after one draw.
  QTest::newRow("empty mulLimit after A is drawn")
      << "＋×" << false << QStringList{"20", "30", "", "50"} << Script{add(5)}
      << "'' is not a valid integer value";
  QTest::newRow("bad divLimit at the first divisor")
      << "÷" << false << QStringList{"20", "30", "40", "abc"} << Script{}
      << "'abc' is not a valid integer value";
  // One above the signed 32-bit maximum. With negatives D takes its bound from subLimit, so the
  // error comes after A, B and C.
  QTest::newRow("subLimit too large read by D with negatives")
      << "＋＋－" << true << QStringList{"20", "2147483648", "40", "50"}
      << Script{add(1), add(2), add(3)} << "'2147483648' is not a valid integer value";
  // The factors are drawn before A, so all three are used up by the time subLimit is read.
  QTest::newRow("bad subLimit read by the ×÷ row 10 with negatives")
      << "－××" << true << QStringList{"20", "x", "40", "50"} << Script{mul(1), mul(2), mul(3)}
      << "'x' is not a valid integer value";
  // The product would be the bound of D, so the failure comes before D is drawn and the script
  // ends at three factors.
  QTest::newRow("2^63 in A×B×C－D")
      << "××－" << false << QStringList{"20", "30", huge, "50"} << Script{factor, factor, factor}
      << "Invalid floating point operation";
  // The margin is drawn before the product is found too large, hence a fourth draw that the row
  // above does not have.
  QTest::newRow("2^63 in A－B×C×D after the margin")
      << "－××" << false << QStringList{"20", "30", huge, "50"}
      << Script{factor, factor, factor, ten(9)} << "Invalid floating point operation";
}

// The mirror of rules(): the draw must throw, with exactly the expected message and with the
// script used up.
void TestRules::failures() {
  QFETCH(QString, ops);
  QFETCH(bool, negative);
  QFETCH(QStringList, limits);
  QFETCH(Script, script);
  QFETCH(QString, message);

  ScriptedRandom random(script);
  const auto signs = signsOf(ops);
  // ScriptError is caught first, so a departure from the script is reported as such and is not
  // compared with the expected message.
  try {
    (void)drawQuestionFor(settingsWith(limits, negative), random, signs[0], signs[1], signs[2]);
    // Reached only when nothing was thrown.
    QFAIL("the question was drawn");
  } catch (const ScriptError& e) {
    QFAIL(e.what());
  } catch (const std::runtime_error& e) {
    QCOMPARE(QString::fromUtf8(e.what()), message);
  }
  // Checks the moment of the failure: draws left over mean it came sooner than the row says.
  QVERIFY2(random.unusedDraws().empty(), random.unusedDraws().c_str());
}

// Returns the result of qExec, which is not 0 when a test failed, so the caller can pass the
// failure on.
int runRuleTests(int argc, char** argv) {
  TestRules t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_rules.moc"
