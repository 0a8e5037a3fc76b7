// suanlingbao-progress --child NAME --print-stack N --pdf OUT [--vertical]: the stack of papers
// and their keys as a PDF file without a window, with the window's checks and messages.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "file_bytes.h"

namespace {

// The path comes from the build as a macro, which has to expand to a string literal because
// QStringLiteral accepts nothing else.
const QString kProgram = QStringLiteral(SLB_PROGRESS_BINARY);

struct Run {
  int status = -1;
  QString errors;
};

// Only standard output is returned. A tool that can't start gives an empty string, so callers need
// a check that empty output can't satisfy.
QString tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Without a "Pages:" line the result is -1, which fails both page checks in written().
int pagesOf(const QString& pdf) {
  const auto m =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(tool("pdfinfo", {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

// Each data row starts in a fresh temporary home with one child already added. The tests run the
// real program there as a separate process, then judge it by exit status, error text and the files
// it leaves.
class StackPdfTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> home_;
  QString child_;  // 小明's folder

  Run run(const QStringList& args) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home_->path());
    env.insert("XDG_CONFIG_HOME", home_->filePath(".config"));
    env.remove("QT_QPA_PLATFORM");  // it finds its own way to draw without a display
    p.setProcessEnvironment(env);
    // Relative names in the arguments, such as o.pdf, therefore land in the temporary home, where
    // path() looks for them.
    p.setWorkingDirectory(home_->path());
    p.start(kProgram, args);
    p.waitForFinished(60000);
    // A crash becomes -1, so it can't pass for the refusal status 1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError()).trimmed()};
  }
  QString path(const QString& name) const { return home_->filePath(name); }

 private slots:
  void init() {
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    // The child has to be on the list first, since --child refuses unknown names.
    QCOMPARE(run({"--add-child", "小明"}).status, 0);
    child_ = QDir(home_->path()).filePath(QStringLiteral("算灵宝/小明"));
    QVERIFY(QFileInfo(child_).isDir());
  }

  // Papers, then keys: two of 10 questions on a page each; the heading with the child's name.
  void written_data() {
    QTest::addColumn<bool>("vertical");
    QTest::newRow("rows") << false;
    QTest::newRow("竖式") << true;
  }
  void written() {
    QFETCH(bool, vertical);
    QStringList args{"--child", "小明", "--print-stack", "2", "--pdf", path("stack.pdf")};
    if (vertical) args << "--vertical";
    const Run r = run(args);
    QVERIFY2(r.status == 0, qPrintable(r.errors));
    const int pages = pagesOf(path("stack.pdf"));
    // Two papers and two keys make exactly 4 pages in rows. The vertical layout may run longer,
    // but the total must stay even: 6 passes, 5 fails.
    if (vertical)
      QVERIFY2(pages >= 4 && pages % 2 == 0, qPrintable(QString::number(pages)));
    else
      QCOMPARE(pages, 4);
    // NFKC folds compatibility characters in the extracted text into their ordinary forms. It also
    // turns wide spaces into plain ones, so it must come before the removal of spaces.
    const QString text = tool("pdftotext", {"-layout", path("stack.pdf"), "-"})
                             .normalized(QString::NormalizationForm_KC)
                             .remove(' ');
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // pdftotext ends each page with a form feed. Keeping empty parts would make last() the empty
    // text after the final one.
    const QStringList pageTexts = text.split('\f', Qt::SkipEmptyParts);
    QCOMPARE(pageTexts.first().section('\n', 0, 0), QStringLiteral("第1张·") + today);
    QVERIFY2(pageTexts.first().contains(QStringLiteral("小明")), qPrintable(pageTexts.first()));
    QVERIFY(pageTexts.last().section('\n', 0, 0).endsWith(QStringLiteral("答案")));
    // Every page renders.
    QCOMPARE(tool("pdftoppm", {"-r", "20", "-png", path("stack.pdf"), path("page")}), QString());
    // This count proves the rendering, because pdftoppm's empty output would look the same had it
    // never started.
    QCOMPARE(QDir(home_->path()).entryList({"page*.png"}).size(), pages);
    QVERIFY(!QFile::exists(QDir(child_).filePath("题目.txt")));  // not logged
  }

  // What the window refuses is refused here, in the same words; nothing is written.
  void refused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("errors");
    QTest::newRow("no count") << QStringList{"--child", "小明", "--print-stack", "--pdf", "o.pdf"}
                              << "--print-stack 后面要写 1–60 之间的张数。";
    QTest::newRow("61 papers") << QStringList{"--child", "小明", "--print-stack", "61", "--pdf",
                                              "o.pdf"}
                               << "--print-stack 后面要写 1–60 之间的张数。";
    QTest::newRow("no --pdf") << QStringList{"--child", "小明", "--print-stack", "2"}
                              << "--pdf 后面要写输出的 PDF 文件。";
    QTest::newRow("a child not in the list")
        << QStringList{"--child", "小红", "--print-stack", "2", "--pdf", "o.pdf"}
        << "名单里没有叫“小红”的孩子。";
    // The arguments here are valid; refused() recognises this row by its tag and plants the bad
    // settings file, so the two strings must match.
    QTest::newRow("settings not ours")
        << QStringList{"--child", "小明", "--print-stack", "2", "--pdf", "o.pdf"}
        << "不是算灵宝的出题设置";
    QTest::newRow("over the child's log")
        << QStringList{"--child", "小明", "--print-stack", "2", "--pdf", "算灵宝/小明/题目.txt"}
        << "题目.txt";
  }
  void refused() {
    QFETCH(QStringList, args);
    QFETCH(QString, errors);
    const QString log = QDir(child_).filePath("题目.txt");
    QFile f(log);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("2024\r\n");
    f.close();
    const QString settings = QDir(child_).filePath("出题设置.ini");
    // The inner scope closes the file, flushing it to disk before the program starts.
    if (QString::fromUtf8(QTest::currentDataTag()) == "settings not ours") {
      QFile s(settings);
      QVERIFY(s.open(QIODevice::WriteOnly));
      s.write("[General]\nsize=20\n");
    }
    const Run r = run(args);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.errors.contains(errors), qPrintable(r.errors));
    QVERIFY(!QFile::exists(path("o.pdf")));
    // For the row that aims --pdf at the log, this is the check that matters, as o.pdf is never
    // asked for there.
    QCOMPARE(fileBytes(log), QByteArray("2024\r\n"));
  }
};

QTEST_GUILESS_MAIN(StackPdfTest)
#include "tst_stack_pdf.moc"
