// The fact map: which cell a question sits in, what colour the answers give a cell, and each
// operation's figures over the last 30 days.
#include <QtTest>
#include <ctime>

#include "fact_map.h"
#include "kept_paper.h"
#include "local_time.h"

namespace {

// Day 0 is 2 March 2026. A negative d may give a day number below 1, which localTime has to carry
// into earlier months: dayAt(-30) asks for day −28 of March, that is 31 January.
std::chrono::system_clock::time_point dayAt(int d, int hour = 9) {
  return localTime(2026, 3, 2 + d, hour, 0, 0);
}

// Indexed by the value of FactOperation, so the order must match the enum: add, subtract,
// multiply, divide.
const char* kOperationNames[] = {"＋", "－", "×", "÷"};

// Writes a cell as sign, row and column, such as "× 7,8", so that a failed comparison can be read
// at once. A question without a cell reads "none".
QString describe(const std::optional<FactCellRef>& ref) {
  if (!ref) return QStringLiteral("none");
  return QStringLiteral("%1 %2,%3")
      .arg(QString::fromUtf8(kOperationNames[static_cast<int>(ref->operation)]))
      .arg(ref->row)
      .arg(ref->column);
}

// The switch has no default, so a compiler can warn when FactState gains a value. The "?" is
// reached only by a value outside the cases.
const char* stateName(FactState s) {
  switch (s) {
    case FactState::kNotSeen:
      return "not seen";
    case FactState::kWrongRecently:
      return "wrong recently";
    case FactState::kRightSlow:
      return "right, slow";
    case FactState::kRightFast:
      return "right within 3 s";
  }
  return "?";
}

// "√2, ×, √4.5, 空, √": oldest first, one paper a day, 7×8＝ as its only row; √ right, × wrong,
// 空 left empty; the number is the seconds from the paper's start (none: an untimed row).
std::vector<KeptPaper> answersOf(const QString& text, const std::string& question = "7×8＝",
                                 const std::string& answer = "56") {
  std::vector<KeptPaper> papers;
  int day = 0;
  // Empty text gives no entries and so no papers, which is how the "never asked" row gets an
  // untouched cell.
  for (const QString& entry : text.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
    const QString mark = entry.left(1);
    // The wrong answer is always "1", so the question passed in must not have 1 as its answer. A
    // mark other than √ or × counts as left empty.
    const std::string typed = mark == "√" ? answer : mark == "×" ? "1" : "";
    std::optional<std::int64_t> key;
    // A bare mark leaves the time unset, while "√0" sets it to 0 ms; the two are different inputs.
    // "√3.5" becomes 3500.
    if (entry.size() > 1) key = static_cast<std::int64_t>(entry.mid(1).toDouble() * 1000);
    // The day moves on with each entry, so the order in the text is also the order in time, and
    // the last entry is the newest answer.
    papers.push_back(keptPaper(dayAt(day++), {{question, answer, typed, key}}));
  }
  return papers;
}

}  // namespace

// Qt Test pairs a test with its table by name alone: cellState_data fills the rows for cellState
// even though other tests stand between them.
class FactMapTest : public QObject {
  Q_OBJECT

 private slots:
  // The map counts in local days, so the zone is fixed before any date is made; otherwise the edge
  // of the 30 days could fall differently on another machine.
  void init() {
    qputenv("TZ", "Asia/Shanghai");
    tzset();
  }

  void cellOf_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("cell");

    QTest::newRow("times") << "7×8＝"
                           << "× 7,8";
    QTest::newRow("times is not turned round") << "8×7＝"
                                               << "× 8,7";
    QTest::newRow("times by zero") << "0×9＝"
                                   << "× 0,9";
    // The row is the quotient and the column the divisor, so 56÷8 shares the coordinates of 7×8 in
    // a table of its own.
    QTest::newRow("divide sits in the cell it undoes") << "56÷8＝"
                                                       << "÷ 7,8";
    QTest::newRow("zero divided") << "0÷5＝"
                                  << "÷ 0,5";
    QTest::newRow("largest division") << "81÷9＝"
                                      << "÷ 9,9";
    QTest::newRow("plus") << "3＋10＝"
                          << "＋ 3,10";
    // The row is the difference and the column the subtrahend: 13－5 = 8 gives 8,5, the coordinates
    // of 8＋5.
    QTest::newRow("minus sits in the plus it undoes") << "13－5＝"
                                                      << "－ 8,5";
    // ＋ and － reach 10 in both directions here, while × and ÷ end at 9, as the rows with 9×10 and
    // 90÷9 show.
    QTest::newRow("minus to zero") << "20－10＝"
                                   << "－ 10,10";
    QTest::newRow("times beyond the table") << "9×10＝"
                                            << "none";
    QTest::newRow("quotient beyond the table") << "90÷9＝"
                                               << "none";
    // The quotient 2 would fit; it is the divisor 10 that has no column.
    QTest::newRow("divisor beyond the table") << "20÷10＝"
                                              << "none";
    QTest::newRow("uneven division") << "7÷2＝"
                                     << "none";
    QTest::newRow("division by zero") << "5÷0＝"
                                      << "none";
    QTest::newRow("plus beyond 10") << "11＋2＝"
                                    << "none";
    // The subtrahend 5 fits, but the difference 15 would be the row and is above 10.
    QTest::newRow("minus with a difference above 10") << "20－5＝"
                                                      << "none";
    QTest::newRow("minus below zero") << "5－8＝"
                                      << "none";
    QTest::newRow("negative operand") << "-3＋5＝"
                                      << "none";
    QTest::newRow("large numbers") << "37＋52＝"
                                   << "none";
    QTest::newRow("two steps") << "2×3＋1＝"
                               << "none";
    QTest::newRow("no equals sign") << "7×8"
                                    << "none";
    QTest::newRow("nothing after the sign") << "7×＝"
                                            << "none";
  }

  void cellOf() {
    QFETCH(QString, question);
    QFETCH(QString, cell);
    QCOMPARE(describe(factCellOf(question.toStdString())), cell);
  }

  // A cell's colour from its answers, oldest first.
  void cellState_data() {
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("state");

    QTest::newRow("never asked") << ""
                                 << "not seen";
    QTest::newRow("right in 2 s") << "√2"
                                  << "right within 3 s";
    // The bound of 3 s is inclusive.
    QTest::newRow("right in exactly 3 s") << "√3"
                                          << "right within 3 s";
    QTest::newRow("right in 3.5 s") << "√3.5"
                                    << "right, slow";
    // Untimed answers count by right or wrong alone: with no time kept, never slow.
    QTest::newRow("right, no time kept") << "√"
                                         << "right within 3 s";
    QTest::newRow("right as a paper's first answer") << "√0"
                                                     << "right within 3 s";
    QTest::newRow("untimed beside a slow answer") << "√9, √0"
                                                  << "right, slow";
    QTest::newRow("wrong") << "×4"
                           << "wrong recently";
    // An empty answer counts as a wrong one, not as a question that was never asked.
    QTest::newRow("left empty") << "空"
                                << "wrong recently";
    // The state looks at the last three answers, and the wrong one is still among them. The next
    // row adds a third right answer, which pushes it out.
    QTest::newRow("wrong then two right") << "×, √1, √1"
                                          << "wrong recently";
    QTest::newRow("wrong then three right") << "×, √1, √1, √1"
                                            << "right within 3 s";
    QTest::newRow("right, right, then wrong") << "√1, √1, ×1"
                                              << "wrong recently";
    QTest::newRow("median of 2, 9, 2 is fast") << "√2, √9, √2"
                                               << "right within 3 s";
    // Sorted, the times are 2, 9, 9 with 9 in the middle. The mean would not tell this row from
    // the one above, as both means are over 3 s; the median does.
    QTest::newRow("median of 2, 9, 9 is slow") << "√2, √9, √9"
                                               << "right, slow";
    // Two times give the mean of both: (2 + 5) / 2 = 3.5 is over 3 s, and in the next row (2 + 4)
    // / 2 = 3 is just within it.
    QTest::newRow("median of two times: 2 and 5") << "√2, √5"
                                                  << "right, slow";
    QTest::newRow("median of two times: 2 and 4") << "√2, √4"
                                                  << "right within 3 s";
    // The two slow answers fall outside the last three. Were all five counted, the wrong rule
    // could go unseen, as their median is 1 s too.
    QTest::newRow("old slow answers no longer count") << "√9, √9, √1, √1, √1"
                                                      << "right within 3 s";
  }

  // ＋ and － follow the child's limit within 20 (a limit of 20 draws 0–19); × and ÷ stay 0–9.
  void tableSizeFromLimit_data() {
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("size");
    QTest::newRow("plus within 20") << 0 << "20" << 20;
    QTest::newRow("minus within 15") << 1 << "15" << 15;
    // The table does not shrink below 11, while a limit of 15 gives 15 and one of 100 stops at 20.
    QTest::newRow("plus within 10 keeps 0-10") << 0 << "10" << 11;
    QTest::newRow("plus within 100 stops at 20") << 0 << "100" << 20;
    // The text must be a number as a whole; its leading 2 is not used, and the size falls back to
    // 11.
    QTest::newRow("a limit that is no number") << 0 << "2a" << 11;
    QTest::newRow("times within 20 stays 0-9") << 2 << "20" << 10;
  }

  void tableSizeFromLimit() {
    QFETCH(int, operation);
    QFETCH(QString, limit);
    QFETCH(int, size);
    QCOMPARE(factTableSizeFor(static_cast<FactOperation>(operation), limit.toStdString()), size);
  }

  // The map of a child practising ＋ and － within 20: those two are practised, 19＋7 and
  // 16－9 (the cell 7＋9) are on the map.
  void mapFollowsTheSettings() {
    // 19＋7 needs row 19, which exists only in a table of size 20, so this row also shows that the
    // limit has taken effect. The typed 8 makes 16－9 wrong.
    KeptPaper paper = keptPaper(dayAt(0), {{"19＋7＝", "26", "26"}, {"16－9＝", "7", "8"}});
    // buildFactMap is given nothing but papers and a time, so the operations and limits it follows
    // have to be set on the paper itself.
    paper.settings.addEnabled = paper.settings.subEnabled = true;
    paper.settings.addLimit = paper.settings.subLimit = "20";
    const FactMap map = buildFactMap({paper}, dayAt(0, 21));
    QCOMPARE(map.practised, (std::array<bool, kFactOperations>{true, true, false, false}));
    QCOMPARE(map.table(FactOperation::kAdd).size, 20);
    QCOMPARE(map.table(FactOperation::kAdd).cell(19, 7).answers, 1);
    QCOMPARE(map.table(FactOperation::kSubtract).cell(7, 9).state, FactState::kWrongRecently);
    QCOMPARE(map.table(FactOperation::kMultiply).size, 10);
  }

  void cellState() {
    QFETCH(QString, answers);
    QFETCH(QString, state);
    // The longest row has five entries, on days 0 to 4, so day 10 lies after every paper.
    const FactMap map = buildFactMap(answersOf(answers), dayAt(10));
    QCOMPARE(QString(stateName(map.table(FactOperation::kMultiply).cell(7, 8).state)), state);
  }

  // The hover history: every answer of the cell's questions, newest first, with its time; only
  // that cell coloured.
  void cellHistory() {
    // Gives two papers: a wrong "1" after 2 s on day 0 and a right "8" after 4 s on day 1.
    std::vector<KeptPaper> papers = answersOf("×2, √4", "13－5＝", "8");
    // Times are kept from the start of the paper, so the second row took 8 − 2.5 = 5.5 s and is
    // slow, while the first took 2.5 s and is fast. 8＋5 has the coordinates of 13－5 but belongs to
    // the ＋ table.
    papers.push_back(
        keptPaper(dayAt(5), {{"12－4＝", "8", "8", 2500}, {"8＋5＝", "13", "13", 8000}}));
    const FactMap map = buildFactMap(papers, dayAt(10));

    const FactCell& cell = map.table(FactOperation::kSubtract).cell(8, 5);
    QCOMPARE(cell.state, FactState::kWrongRecently);
    QCOMPARE(cell.history.size(), std::size_t(2));
    // Index 0 is the answer from day 1, although the papers were passed in oldest first.
    QCOMPARE(cell.history[0].question, "13－5＝");
    QCOMPARE(cell.history[0].typed, "8");
    QVERIFY(cell.history[0].right);
    QCOMPARE(cell.history[0].seconds, std::optional<double>(4.0));
    QCOMPARE(cell.history[0].handedInAtMs, msSinceEpoch(dayAt(1)));
    QCOMPARE(cell.history[1].typed, "1");
    QVERIFY(!cell.history[1].right);

    QCOMPARE(map.table(FactOperation::kSubtract).cell(8, 4).state, FactState::kRightFast);
    QCOMPARE(map.table(FactOperation::kAdd).cell(8, 5).state, FactState::kRightSlow);
    // Counts coloured cells over all tables. The three are 8,5 and 8,4 of － and 8,5 of ＋; a fourth
    // would mean an answer had leaked into another cell.
    int seen = 0;
    for (const FactTable& t : map.tables)
      for (const FactCell& c : t.cells) seen += c.state != FactState::kNotSeen;
    QCOMPARE(seen, 3);
  }

  // Per operation: the answers of the last 30 days, today included, with the operation in any
  // step; a question with two × counts once for ×.
  void figures_data() {
    QTest::addColumn<QString>("expected");
    // For ＋ the five are 1＋1, 37＋52, 2×3＋1, 3＋4 and 9＋9, with 3＋4 wrong: 4 of 5 is 80%. For × the
    // times are 1 s and 2 s, hence the median of 1.5 s.
    QTest::newRow("all four operations")
        << "＋ 5 answers, 80% right, median 2 s | － 1 answers, 0% right, median none | "
           "× 2 answers, 100% right, median 1.5 s | ÷ 1 answers, 100% right, median 6 s";
  }

  void figures() {
    QFETCH(QString, expected);
    std::vector<KeptPaper> papers;
    // 30 days before today is outside; 29 days before is inside.
    papers.push_back(keptPaper(dayAt(-30, 23), {{"1＋1＝", "2", "3", 1000}}));
    // Midnight at the start of the first day that counts. Had the wrong answer from the day before
    // counted too, ＋ would show 6 answers and 67%. The untimed row does not break the clock: 2×3＋1
    // took 6 − 5 = 1 s, measured from the row before it.
    papers.push_back(keptPaper(dayAt(-29, 0), {{"1＋1＝", "2", "2", 1000},
                                               {"37＋52＝", "89", "89", 5000},      // 4 s
                                               {"5－8＝", "-3", "", std::nullopt},  // untimed
                                               {"2×3＋1＝", "7", "7", 6000}}));     // two steps
    papers.push_back(
        keptPaper(dayAt(0, 8), {{"3＋4＝", "7", "8", 2000}, {"72÷12＝", "6", "6", 8000}}));
    // 8×7×7 took 5 − 3 = 2 s and adds one answer to ×, though it has two × signs.
    papers.push_back(
        keptPaper(dayAt(0, 20), {{"9＋9＝", "18", "18", 3000}, {"8×7×7＝", "392", "392", 5000}}));
    const FactMap map = buildFactMap(papers, dayAt(0, 21));
    // × only ever in several steps, with 乘法 off in every paper's settings: practised still.
    QCOMPARE(map.practised, (std::array<bool, kFactOperations>{true, true, true, true}));

    QStringList got;
    for (int op = 0; op < 4; ++op) {
      // shareRight() is a fraction, so it is scaled and rounded to a whole percentage. The median
      // is absent when no answer had a time, as for －, where the one answer was left empty.
      const OperationFigures& f = map.figuresOf(static_cast<FactOperation>(op));
      got << QStringLiteral("%1 %2 answers, %3% right, median %4")
                 .arg(QString::fromUtf8(kOperationNames[op]))
                 .arg(f.answers)
                 .arg(qRound(f.shareRight() * 100))
                 .arg(f.medianSeconds ? QString::number(*f.medianSeconds) + " s" : "none");
    }
    QCOMPARE(got.join(" | "), expected);
  }

  // A question of another form counts toward the one fact it asks, in that fact's cell, or toward
  // none; never toward two. The cell's history shows the question as it was asked.
  void formQuestions_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("cell");
    // A blank is filled by working out another fact, and that fact gets the answer: □＋5＝12 is
    // solved by 12－5 = 7, so it lands in the － table at 7,5.
    QTest::newRow("填空 in the first operand of ＋: the fact 12－5") << "blank"
                                                                     << "□＋5＝12"
                                                                     << "7"
                                                                     << "－ 7,5";
    QTest::newRow("填空 in the second operand of ＋: the fact 12－7") << "blank"
                                                                      << "7＋□＝12"
                                                                      << "5"
                                                                      << "－ 5,7";
    QTest::newRow("填空 in the minuend: the fact 9＋3") << "blank"
                                                        << "□－3＝9"
                                                        << "12"
                                                        << "＋ 9,3";
    // A missing subtrahend is found by subtracting the result, so the cell is that of 12－7, row 5
    // and column 7, and not that of 12－5.
    QTest::newRow("填空 in the subtrahend: the fact 12－7") << "blank"
                                                            << "12－□＝7"
                                                            << "5"
                                                            << "－ 5,7";
    QTest::newRow("填空 in a factor: the fact 24÷3") << "blank"
                                                     << "□×3＝24"
                                                     << "8"
                                                     << "÷ 8,3";
    QTest::newRow("填空 in the dividend: the fact 6×4") << "blank"
                                                        << "□÷4＝6"
                                                        << "24"
                                                        << "× 6,4";
    // Likewise the divisor comes from dividing by the result: 12÷3 = 4 gives row 4 and column 3.
    QTest::newRow("填空 in the divisor: the fact 12÷3") << "blank"
                                                        << "12÷□＝3"
                                                        << "4"
                                                        << "÷ 4,3";
    QTest::newRow("填空 of three steps: none") << "blank"
                                               << "8＋□－3＝9"
                                               << "4"
                                               << "none";
    QTest::newRow("比大小: none") << "compare"
                                  << "3＋4○8"
                                  << "＜"
                                  << "none";
    QTest::newRow("有余数的除法: none") << "remainder"
                                        << "17÷5＝"
                                        << "3……2"
                                        << "none";
    // The division comes out even and its text could name a cell, yet the form keeps it off the
    // map. The last row has the same text under another form and does get its cell.
    QTest::newRow("有余数的除法 without a remainder: none") << "remainder"
                                                            << "18÷6＝"
                                                            << "3"
                                                            << "none";
    QTest::newRow("括号: none") << "brackets"
                                << "（1＋2）×3＝"
                                << "9"
                                << "none";
    QTest::newRow("the same text as 求得数: its own fact") << "result"
                                                           << "18÷6＝"
                                                           << "3"
                                                           << "÷ 3,6";
  }

  void formQuestions() {
    QFETCH(QString, form);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QString, cell);
    const std::optional<QuestionForm> f = formOfKey(form.toStdString());
    // The form is dereferenced below, so an unknown key has to end the test here.
    QVERIFY(f);
    const FactMap map =
        buildFactMap({keptPaper(dayAt(0), {KeptRow(question.toStdString(), answer.toStdString(),
                                                   answer.toStdString(), 2000, *f)})},
                     dayAt(0, 21));
    QStringList cells;
    // Walks every cell of every table instead of looking up the expected one, so an answer counted
    // in a second place is found as well.
    for (const FactTable& t : map.tables) {
      for (int row = 0; row < t.size; ++row) {
        for (int column = 0; column < t.size; ++column) {
          const FactCell& c = t.cell(row, column);
          if (c.answers == 0) continue;
          cells << describe(FactCellRef{t.operation, row, column});
          QCOMPARE(c.answers, 1);
          // The history must keep the text with its blank, not the fact the answer was counted
          // for.
          QCOMPARE(QString::fromStdString(c.history.at(0).question), question);
        }
      }
    }
    // Two cells would be joined as "a|b", which matches no expected value, so an answer counted
    // twice fails here.
    QCOMPARE(cells.isEmpty() ? QStringLiteral("none") : cells.join(u'|'), cell);
  }
};

QTEST_GUILESS_MAIN(FactMapTest)
#include "tst_fact_map.moc"
