// The review's mistake book kept between presses: after every batch of hand-ins, and after the
// store is swapped for another, it is the book that reading every answer gives.
#include <sys/stat.h>

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "answer_store.h"
#include "kept_paper.h"
#include "local_time.h"
#include "seeded_source.h"
#include "stored_mistake_book.h"

namespace {

const auto kNow = [] { return localTime(2026, 5, 1, 12, 0, 0); };

QString describe(const MistakeItem& item) {
  QStringList typed;
  for (const std::string& t : item.lastTyped) typed << QString::fromStdString(t);
  return QStringLiteral("%1=%2 box %3 due %4 since %5 wrong %6 typed [%7] learned %8")
      .arg(QString::fromStdString(item.question), QString::fromStdString(item.answer))
      .arg(item.box)
      .arg(item.due.time_since_epoch().count())
      .arg(item.boxSinceMs)
      .arg(item.timesWrong)
      .arg(typed.join(u'|'))
      .arg(item.learnedOn ? item.learnedOn->time_since_epoch().count() : -1);
}

QStringList describe(const MistakeBook& book) {
  QStringList out{QStringLiteral("due %1").arg(book.dueCount)};
  for (const MistakeItem& item : book.items) out << describe(item);
  out << QStringLiteral("learned");
  for (const MistakeItem& item : book.learned) out << describe(item);
  return out;
}

// Papers over the weeks before kNow, of questions from a pool of `pool`: each question comes back
// often, right before its first mistake and after, twice in a paper now and then; about one
// answer in four wrong or empty.
std::vector<KeptPaper> variedPapers(RandomSource& random, int papers, int pool, int firstDay) {
  std::vector<KeptPaper> out;
  for (int p = 0; p < papers; ++p) {
    std::vector<KeptRow> rows;
    const int count = 1 + static_cast<int>(random.rnd(12));
    for (int r = 0; r < count; ++r) {
      const int a = static_cast<int>(random.rnd(pool)), b = 3;
      const std::string answer = std::to_string(a + b);
      const std::int64_t roll = random.rnd(8);
      rows.emplace_back(std::to_string(a) + "＋3＝", answer,
                        roll == 0   ? ""
                        : roll == 1 ? answer + "0"
                                    : answer,
                        1000 * (r + 1));
    }
    const auto day = localTime(2026, 3, 1, 8, 0, 0) + std::chrono::days{firstDay + p / 3} +
                     std::chrono::minutes{17 * (p % 3)};
    out.push_back(keptPaper(day, rows));
  }
  return out;
}

}  // namespace

class StoredMistakeBookTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    qputenv("TZ", "Asia/Shanghai");
    tzset();
  }

  // Batches of every size, each read after it is kept, against every answer read at once.
  void sameAsReadingEveryAnswer() {
    QTemporaryDir dir;
    const std::filesystem::path file =
        QFile::encodeName(dir.filePath("答题记录.sqlite")).toStdString();
    SeededSource random;
    random.reseed();
    const std::vector<KeptPaper> papers = variedPapers(random, 150, 12, 0);
    AnswerStore store(file);
    QCOMPARE(readStoredMistakes(file, kNow()).problem, StoreProblem::kNoStore);
    std::size_t kept = 0;
    for (const std::size_t batch : {1, 1, 5, 20, 2, 50, 1, 70}) {
      for (std::size_t i = 0; i < batch && kept < papers.size(); ++i) store.keep(papers[kept++]);
      const StoredBook walked = readStoredMistakes(file, kNow());
      QCOMPARE(walked.problem, StoreProblem::kNone);
      QCOMPARE(describe(walked.book),
               describe(buildMistakeBook(readAnswerStore(file).papers, kNow())));
    }
    QCOMPARE(kept, papers.size());
    QVERIFY(!readStoredMistakes(file, kNow()).book.items.empty());
  }

  // Another store put in its place, with fewer papers, as many or more, is walked from its start:
  // made anew after the old one was deleted, or copied over it (the same inode, and ids that go
  // on past the last one walked).
  void anotherStoreInItsPlace_data() {
    QTest::addColumn<int>("otherPapers");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("deleted, then fewer") << 12 << false;
    QTest::newRow("deleted, then as many") << 30 << false;
    QTest::newRow("deleted, then more") << 50 << false;
    QTest::newRow("copied over, fewer") << 12 << true;
    QTest::newRow("copied over, as many") << 30 << true;
    QTest::newRow("copied over, more") << 50 << true;
  }

  void anotherStoreInItsPlace() {
    QFETCH(int, otherPapers);
    QFETCH(bool, inPlace);
    QTemporaryDir dir;
    const std::filesystem::path file =
        QFile::encodeName(dir.filePath("答题记录.sqlite")).toStdString();
    const std::filesystem::path other =
        QFile::encodeName(dir.filePath("other.sqlite")).toStdString();
    SeededSource random;
    random.reseed();
    {
      AnswerStore store(file);
      for (const KeptPaper& p : variedPapers(random, 30, 8, 0)) store.keep(p);
      AnswerStore second(other);
      for (const KeptPaper& p : variedPapers(random, otherPapers, 8, 20)) second.keep(p);
    }
    QVERIFY(!readStoredMistakes(file, kNow()).book.items.empty());
    const auto inode = [](const std::filesystem::path& f) {
      struct stat st {};
      return stat(f.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t before = inode(file);
    if (inPlace) {
      std::filesystem::copy_file(other, file, std::filesystem::copy_options::overwrite_existing);
      QCOMPARE(inode(file), before);
    } else {
      for (const char* sidecar : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + sidecar);
      QCOMPARE(readStoredMistakes(file, kNow()).problem, StoreProblem::kNoStore);
      QVERIFY(readStoredMistakes(file, kNow()).book.items.empty());
      std::filesystem::copy_file(other, file);
    }
    QCOMPARE(describe(readStoredMistakes(file, kNow()).book),
             describe(buildMistakeBook(readAnswerStore(other).papers, kNow())));
  }

  // A paper set aside after the walk, and one counted again, are walked anew from the start; so
  // are one set aside and another counted again at once, however many papers that leaves.
  void setAsideSinceTheWalk() {
    QTemporaryDir dir;
    const std::filesystem::path file =
        QFile::encodeName(dir.filePath("答题记录.sqlite")).toStdString();
    const std::filesystem::path folder = QFile::encodeName(dir.path()).toStdString();
    SeededSource random;
    random.reseed();
    const std::vector<KeptPaper> papers = variedPapers(random, 40, 8, 0);
    {
      AnswerStore store(file);
      for (const KeptPaper& p : papers) store.keep(p);
    }
    // Papers with a wrong answer: each counts in the book.
    std::vector<KeptPaper> wrong;
    for (const KeptPaper& p : readAnswerStore(file).papers)
      if (std::ranges::any_of(p.answers, [](const KeptAnswer& a) { return !a.right; }))
        wrong.push_back(p);
    QVERIFY(wrong.size() >= 2);
    const QStringList whole = describe(readStoredMistakes(file, kNow()).book);
    // The first of them whose mistakes leave the book when it is set aside (a mistake made again
    // on a later paper may leave the book as it was).
    std::optional<std::size_t> changing;
    for (std::size_t i = 0; i + 1 < wrong.size() && !changing; ++i) {
      markSetAside(folder, setAsideKey(wrong[i]), true);
      const QStringList without = describe(readStoredMistakes(file, kNow()).book);
      QCOMPARE(without, describe(buildMistakeBook(readAnswerStore(file).papers, kNow())));
      if (without != whole) changing = i;
      markSetAside(folder, setAsideKey(wrong[i]), false);
      QCOMPARE(describe(readStoredMistakes(file, kNow()).book), whole);
    }
    QVERIFY(changing);
    const KeptPaper first = wrong[*changing], second = wrong[*changing + 1];
    markSetAside(folder, setAsideKey(first), true);
    QVERIFY(describe(readStoredMistakes(file, kNow()).book) != whole);
    markSetAside(folder, setAsideKey(first), false);
    markSetAside(folder, setAsideKey(second), true);
    QCOMPARE(describe(readStoredMistakes(file, kNow()).book),
             describe(buildMistakeBook(readAnswerStore(file).papers, kNow())));
    markSetAside(folder, setAsideKey(second), false);
    QCOMPARE(describe(readStoredMistakes(file, kNow()).book), whole);
  }
};

QTEST_GUILESS_MAIN(StoredMistakeBookTest)
#include "tst_stored_mistake_book.moc"
