// The worksheet and the 竖式 paper as the painter draws them, on the recording device's A4 page:
// the heading, the columns, one page per paper of up to 40, nothing past an edge, digits in
// their columns, the 厂 in its place and the key's working in a lighter ink.
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "paper_stack.h"
#include "printer_line_device.h"
#include "recording_device.h"
#include "worksheet.h"

namespace {

using Offsets = QList<int>;

QStringList repeated(const QString& question, int count) {
  QStringList list;
  for (int i = 0; i < count; ++i) list << question;
  return list;
}

// Every question of a paper numbered from 1: "1.", "2."…
bool isNumber(const QString& text) { return text.endsWith('.') && text.chopped(1).toInt() > 0; }

// What lies outside the printable area, or empty.
QString outside(const DrawnPage& page) {
  const QRectF area =
      QRectF(QPointF(0, 0), RecordingPage::areaMm()).adjusted(-0.01, -0.01, 0.01, 0.01);
  for (const DrawnText& t : page.texts)
    if (!area.contains(t.mm))
      return QStringLiteral("%1 at %2,%3 %4×%5")
          .arg(t.text)
          .arg(t.mm.left())
          .arg(t.mm.top())
          .arg(t.mm.width())
          .arg(t.mm.height());
  for (const DrawnLine& l : page.lines)
    if (!area.contains(l.mm.p1()) || !area.contains(l.mm.p2())) return QStringLiteral("a line");
  return {};
}

// Two digits of the 竖式 drawn over each other, or empty.
QString overlap(const DrawnPage& page) {
  QList<const DrawnText*> digits;
  for (const DrawnText& t : page.texts)
    if (t.text.size() == 1 && t.text[0].isDigit()) digits << &t;
  for (qsizetype i = 0; i < digits.size(); ++i)
    for (qsizetype k = i + 1; k < digits.size(); ++k)
      // The font's box is taller than a digit's ink: digits of neighbouring rows may share it.
      if (const QPointF d = digits[i]->mm.center() - digits[k]->mm.center();
          std::abs(d.x()) < 0.8 * digits[i]->mm.width() &&
          std::abs(d.y()) < 0.6 * std::min(digits[i]->mm.height(), digits[k]->mm.height()))
        return digits[i]->text + " and " + digits[k]->text;
  return {};
}

std::vector<Sheet> lay(const QStringList& questions, WorksheetForm form, bool key,
                       const WorksheetHeading& heading = {
                           QStringLiteral("第1张 · 2027-01-05"), {}, {}}) {
  QStringList answers;
  for (qsizetype i = 0; i < questions.size(); ++i) answers << QStringLiteral("99");
  return worksheetSheets({{heading, questions, answers}}, form, key, RecordingPage::areaMm());
}

// The sheets as the recording device draws them.
QList<DrawnPage> drawn(const std::vector<Sheet>& sheets) {
  RecordingDevice device;
  device.open();
  device.drawSheets([&sheets](QSizeF) { return sheets; });
  device.close();
  return device.printed().pages;
}

// The single digits and marks of one question's 竖式: full-size rows from the top, each as its
// cells' centres; the small marks apart.
struct Grid {
  QList<QList<const DrawnText*>> rows;
  QList<const DrawnText*> small;
  double pitch = 0;  // the distance between neighbouring columns
};
Grid gridOf(const DrawnPage& page) {
  QList<const DrawnText*> cells;
  double tallest = 0;
  for (const DrawnText& t : page.texts) {
    if (t.text.size() != 1 || !(t.text[0].isDigit() || t.text == QStringLiteral("•"))) continue;
    cells << &t;
    tallest = std::max(tallest, t.mm.height());
  }
  Grid g;
  for (const DrawnText* c : cells) {
    if (c->mm.height() < 0.75 * tallest) {
      g.small << c;
      continue;
    }
    auto row = std::find_if(g.rows.begin(), g.rows.end(), [c](const auto& r) {
      return std::abs(r.first()->mm.center().y() - c->mm.center().y()) < 2;
    });
    if (row == g.rows.end())
      g.rows << QList<const DrawnText*>{c};
    else
      *row << c;
  }
  std::sort(g.rows.begin(), g.rows.end(),
            [](const auto& a, const auto& b) { return a.first()->mm.top() < b.first()->mm.top(); });
  g.pitch = 1e9;
  for (const auto& r : g.rows)
    for (const DrawnText* a : r)
      for (const DrawnText* b : r)
        if (const double d = std::abs(a->mm.center().x() - b->mm.center().x()); d > 0.5)
          g.pitch = std::min(g.pitch, d);
  return g;
}

double rightmost(const QList<const DrawnText*>& cells) {
  double x = -1e9;
  for (const DrawnText* c : cells) x = std::max(x, c->mm.center().x());
  return x;
}

}  // namespace

class WorksheetTest : public QObject {
  Q_OBJECT

 private slots:
  // A paper of up to 40 questions on one page, in two to four columns, numbered in order,
  // nothing past an edge; the key's page is laid out the same.
  void onePagePerPaper_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("large");  // the question type larger than the heading's
    QTest::newRow("10 of one step") << "37＋52＝" << 10 << true;
    QTest::newRow("40 of one step") << "37＋52＝" << 40 << true;
    QTest::newRow("40 of three steps") << "123×45－678÷9＝" << 40 << true;
    // Set smaller to keep to one page.
    QTest::newRow("25 long ones") << "99999×99999－99999÷99999＝" << 25 << false;
  }
  void onePagePerPaper() {
    QFETCH(QString, question);
    QFETCH(int, count);
    QFETCH(bool, large);
    for (const bool key : {false, true}) {
      const QList<DrawnPage> pages =
          drawn(lay(repeated(question, count), WorksheetForm::kRows, key));
      QCOMPARE(pages.size(), 1);
      const DrawnPage& page = pages[0];
      QVERIFY2(outside(page).isEmpty(), qPrintable(outside(page)));
      QList<double> columns;
      int number = 0;
      for (const DrawnText& t : page.texts) {
        if (!isNumber(t.text)) continue;
        QCOMPARE(t.text, QStringLiteral("%1.").arg(++number));
        if (!columns.contains(t.mm.left())) columns << t.mm.left();
      }
      QCOMPARE(number, count);
      QVERIFY2(columns.size() >= 2 && columns.size() <= 4,
               qPrintable(QString::number(columns.size())));
      // Large type: the question is set bigger than the heading's fields.
      const DrawnText* q = findText(page, question);
      const DrawnText* name = findText(page, QStringLiteral("姓名"));
      QVERIFY(q && name);
      if (large) QVERIFY(q->mm.height() > 1.2 * name->mm.height());
    }
  }

  // A long 错题卷 goes on over pages, each under the heading; every question once.
  void longPaperGoesOn() {
    const QList<DrawnPage> pages = drawn(lay(repeated("7×8＝", 100), WorksheetForm::kRows, false));
    QVERIFY(pages.size() >= 2);
    int numbers = 0;
    for (const DrawnPage& page : pages) {
      QVERIFY(outside(page).isEmpty());
      QCOMPARE(textsOf(page).first(), QStringLiteral("第1张 · 2027-01-05"));
      for (const DrawnText& t : page.texts) numbers += isNumber(t.text) ? 1 : 0;
    }
    QCOMPARE(numbers, 100);
  }

  // The heading: the title, the four fields, the child's name on its line, a code at the right
  // when the paper has one, and the key's title marked as such.
  void heading() {
    const WorksheetHeading h{QStringLiteral("第3张 · 2027-01-05"), QStringLiteral("小明"),
                             QStringLiteral("纸-7K2Q")};
    const DrawnPage paper = drawn(lay({"1＋2＝"}, WorksheetForm::kRows, false, h))[0];
    const DrawnPage key = drawn(lay({"1＋2＝"}, WorksheetForm::kVertical, true, h))[0];
    QCOMPARE(textsOf(paper).first(), h.title);
    QCOMPARE(textsOf(key).first(), h.title + QStringLiteral("　答案"));
    for (const DrawnPage& page : {paper, key}) {
      const DrawnText* name = findText(page, QStringLiteral("姓名"));
      const DrawnText* child = findText(page, h.child);
      QVERIFY(name && child);
      // The code may come as pieces of text, its end at the right edge.
      QVERIFY(textsOf(page).join(QString()).contains(h.code));
      const auto code = std::find_if(page.texts.begin(), page.texts.end(),
                                     [&](const DrawnText& t) { return h.code.endsWith(t.text); });
      QVERIFY(code != page.texts.end());
      QVERIFY(std::abs(child->mm.center().y() - name->mm.center().y()) < 1);
      QVERIFY(child->mm.left() > name->mm.right());
      QVERIFY(code->mm.right() > RecordingPage::areaMm().width() - 1);
      for (const char* field : {"日期", "用时", "得分"})
        QVERIFY(findText(page, QString::fromUtf8(field)) != nullptr);
    }
    const WorksheetHeading plain{h.title, {}, {}};
    QVERIFY(
        !textsOf(drawn(lay({"1＋2＝"}, WorksheetForm::kRows, false, plain))[0]).contains(h.code));
  }

  // One question's 竖式 on the key: each full-size row's last digit so many columns left of the
  // figure's right edge (top row first), and the small marks' columns likewise. The paper has
  // the operands in the very cells of the key.
  void digitsInColumns_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<Offsets>("rows");
    QTest::addColumn<Offsets>("marks");
    QTest::newRow("47＋38") << "47＋38＝" << Offsets{0, 0, 0} << Offsets{1};
    QTest::newRow("4567＋89") << "4567＋89＝" << Offsets{0, 0, 0} << Offsets{1, 2};
    QTest::newRow("503－178") << "503－178＝" << Offsets{0, 0, 0} << Offsets{1, 2};
    QTest::newRow("1000－1") << "1000－1＝" << Offsets{0, 0, 0} << Offsets{1, 2, 3};
    QTest::newRow("386×7") << "386×7＝" << Offsets{0, 0, 0} << Offsets{1, 2};
    QTest::newRow("36×24") << "36×24＝" << Offsets{0, 0, 0, 1, 0} << Offsets{};
    QTest::newRow("852÷4") << "852÷4＝" << Offsets{0, 0, 2, 1, 1, 0, 0, 0} << Offsets{};
    QTest::newRow("96÷12") << "96÷12＝" << Offsets{0, 0, 0, 0} << Offsets{};
  }
  void digitsInColumns() {
    QFETCH(QString, question);
    QFETCH(Offsets, rows);
    QFETCH(Offsets, marks);
    const DrawnPage key = drawn(lay({question}, WorksheetForm::kVertical, true))[0];
    const DrawnPage paper = drawn(lay({question}, WorksheetForm::kVertical, false))[0];
    const Grid g = gridOf(key);
    QCOMPARE(g.rows.size(), rows.size());
    double right = -1e9;
    for (const auto& r : g.rows) right = std::max(right, rightmost(r));
    Offsets got;
    for (const auto& r : g.rows) got << int(std::lround((right - rightmost(r)) / g.pitch));
    QCOMPARE(got, rows);
    Offsets gotMarks;
    for (const DrawnText* m : g.small)
      gotMarks << int(std::lround((right - m->mm.center().x()) / g.pitch));
    std::sort(gotMarks.begin(), gotMarks.end());
    QCOMPARE(gotMarks, marks);
    // The working lighter than the answer; the paper's digits where the key has them.
    for (const DrawnText* m : g.small) QVERIFY(m->color.lightness() > 60);
    const DrawnText* answerDigit = g.rows.last().first();
    if (!question.contains(QStringLiteral("÷"))) QCOMPARE(answerDigit->color, QColor(Qt::black));
    const Grid p = gridOf(paper);
    QVERIFY(p.small.isEmpty());
    for (const auto& r : p.rows)
      for (const DrawnText* c : r) {
        const auto same = std::find_if(key.texts.begin(), key.texts.end(), [c](const DrawnText& t) {
          return t.text == c->text && t.mm == c->mm;
        });
        QVERIFY(same != key.texts.end());
        QCOMPARE(same->color, QColor(Qt::black));
      }
  }

  // The long division's 厂: its bar over the dividend from before its first digit to past its
  // last, below the quotient, the divisor left of it; the steps are the key's alone.
  void longDivisionPlaced() {
    const DrawnPage key = drawn(lay({"852÷4＝"}, WorksheetForm::kVertical, true))[0];
    const DrawnPage paper = drawn(lay({"852÷4＝"}, WorksheetForm::kVertical, false))[0];
    const Grid g = gridOf(key);
    const auto& quotient = g.rows[0];
    const auto& dividendRow = g.rows[1];
    QCOMPARE(quotient.size(), 3);
    QCOMPARE(dividendRow.size(), 4);  // the divisor and the dividend's three digits
    const DrawnText* divisor = dividendRow[0];
    QCOMPARE(divisor->text, QStringLiteral("4"));
    const DrawnText* first = dividendRow[1];
    const DrawnText* last = dividendRow[3];
    const auto bar = std::find_if(key.lines.begin(), key.lines.end(), [&](const DrawnLine& l) {
      return std::abs(l.mm.dy()) < 0.01 && l.mm.y1() > quotient[0]->mm.center().y() &&
             l.mm.y1() < first->mm.center().y() &&
             std::min(l.mm.x1(), l.mm.x2()) < first->mm.left() &&
             std::min(l.mm.x1(), l.mm.x2()) > divisor->mm.right() &&
             std::max(l.mm.x1(), l.mm.x2()) >= last->mm.right() - 0.5;
    });
    QVERIFY(bar != key.lines.end());
    // The 厂's stroke goes down from the bar's left end beside the dividend.
    const double barLeft = std::min(bar->mm.x1(), bar->mm.x2());
    QVERIFY(std::any_of(key.lines.begin(), key.lines.end(), [&](const DrawnLine& l) {
      return std::abs(l.mm.x1() - barLeft) < 0.01 && std::abs(l.mm.y1() - bar->mm.y1()) < 0.01 &&
             l.mm.y2() > l.mm.y1() + 2;
    }));
    const Grid p = gridOf(paper);
    QCOMPARE(p.rows.size(), 1);  // the divisor and the dividend alone
  }

  // As many to a page as the widest question lets: two-digit sums three across and five down,
  // 15 a page; a paper of long three-step questions over pages, no row cut at the bottom, no
  // digit over another.
  void countPerPage_data() {
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QList<int>>("perPage");
    QTest::newRow("30 sums of two digits") << repeated("47＋38＝", 30) << QList<int>{15, 15};
    QStringList mixed;
    for (int i = 0; i < 10; ++i)
      mixed << "852÷4＋36×24＝"
            << "503－178－96＝"
            << "4567＋89＋1234＝"
            << "75×4÷3＝";
    QTest::newRow("40 of several steps") << mixed << QList<int>{};
  }
  void countPerPage() {
    QFETCH(QStringList, questions);
    QFETCH(QList<int>, perPage);
    for (const bool key : {false, true}) {
      const QList<DrawnPage> pages = drawn(lay(questions, WorksheetForm::kVertical, key));
      QList<int> counts;
      int total = 0;
      for (const DrawnPage& page : pages) {
        QVERIFY2(outside(page).isEmpty(), qPrintable(outside(page)));
        QVERIFY2(overlap(page).isEmpty(), qPrintable(overlap(page)));
        QVERIFY(textsOf(page).first().startsWith(QStringLiteral("第1张")));
        int n = 0;
        for (const DrawnText& t : page.texts) n += isNumber(t.text) ? 1 : 0;
        counts << n;
        total += n;
      }
      QCOMPARE(total, int(questions.size()));
      if (!perPage.isEmpty()) QCOMPARE(counts, perPage);
    }
  }

  // The stack: every paper's pages, then every key's, in one job.
  void stackPapersThenKeys() {
    RecordingDevice device;
    std::vector<StackedPaper> papers(3, StackedPaper{repeated("47＋38＝", 20), repeated("85", 20)});
    printPaperStack(device, papers,
                    {QDate(2027, 1, 5), QStringLiteral("小明"), WorksheetForm::kVertical});
    const QList<DrawnPage>& pages = device.printed().pages;
    QCOMPARE(device.printed().events, (QStringList{"open", "sheets", "close"}));
    QCOMPARE(pages.size(), 12);  // 20 sums take two pages each, as do their keys
    for (int i = 0; i < 12; ++i) {
      const QString title = QStringLiteral("第%1张 · 2027-01-05").arg(i % 6 / 2 + 1);
      QCOMPARE(textsOf(pages[i]).first(), i < 6 ? title : title + QStringLiteral("　答案"));
      QVERIFY(textsOf(pages[i]).contains(QStringLiteral("小明")));
    }
  }

  // With SLB_PRINT_PICTURES set to a folder, a 竖式 paper and its key as vertical.pdf there, for
  // the README's pictures (scripts/make-pictures vertical).
  void picture() {
    const QString folder = qEnvironmentVariable("SLB_PRINT_PICTURES");
    if (folder.isEmpty()) QSKIP("SLB_PRINT_PICTURES not set");
    const QStringList questions = {"47＋38＝",   "503－178＝", "36×24＝",     "852÷4＝",
                                   "386×7＝",    "90－23－8＝", "12÷4＋7×3＝", "4567＋89＝"};
    StackedPaper paper{questions, {"85", "325", "864", "213", "2702", "59", "24", "4656"}};
    PrinterLineDevice device(QDir(folder).filePath(QStringLiteral("vertical.pdf")));
    printPaperStack(device, {paper},
                    {QDate(2027, 1, 5), QStringLiteral("小明"), WorksheetForm::kVertical});
  }
};

QTEST_MAIN(WorksheetTest)
#include "tst_worksheet.moc"
