// 加入班级… in the progress book on the real server: the child's folder joined through the
// button, the class's standing in one line (sent, or how many wait and why), and 退出班级… leaving
// every paper where it was.
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "class_admin.h"
#include "class_link.h"
#include "class_schema.h"
#include "class_server.h"
#include "class_test_server.h"
#include "kept_paper.h"
#include "modal_box.h"
#include "progress_fixture.h"

namespace fs = std::filesystem;

// Follows one child's folder through a whole membership, in steps that each build on the one
// before: join, fail to send, send, leave. An administrator connection prepares the class and the
// pupil's line, while the progress book is worked through its button and read through its label.
// The outage is made by editing the link file in the folder and opening the book again. Label and
// boxes are polled with QTRY_COMPARE, as their changes need not be there when a call returns.
class TestClassProgress : public QObject {
  Q_OBJECT

  ClassServer server_;

  // A hidden label reads as empty text, so comparing with QString() means that no standing is
  // shown.
  static QString status(const ProgressFixture& book) {
    const auto* label = book.control<QLabel>(QStringLiteral("classStatusLabel"));
    return label->isVisible() ? label->text() : QString();
  }

 private slots:
  void initTestCase() {
    QString why;
    QVERIFY2(server_.open(&why), qPrintable(why));
  }

  void joinSendAndLeave() {
    ProgressFixture book;
    QTemporaryDir home;
    // Points libpq at a password file in a temporary folder, in place of the user's own, before
    // anything joins.
    qputenv("PGPASSFILE", QFile::encodeName(home.filePath(".pgpass")));
    const std::string db = server_.freshDatabase();
    const std::string cls = ClassServer::unique("p");
    auto admin = classroom::connect(server_.admin(db));
    classroom::init(*admin, cls);
    classroom::PublicAddress where;
    where.host = server_.tcpHost();
    const QString line = QString::fromStdString(classroom::addPupil(*admin, cls, "小明", where));
    // Counts as the administrator over a new connection each time, so it works while the child's
    // link is broken. The database is fresh, so the total holds this test's papers only.
    const auto onServer = [&] {
      pqxx::connection c(server_.admin(db));
      pqxx::read_transaction t(c);
      return t.exec("SELECT count(*) FROM suanlingbao.papers")[0][0].as<int>();
    };

    ProgressOptions options;
    // Supplies the line in place of asking for it on screen.
    options.askClassLine = [line](QWidget*) { return line; };
    QVERIFY(book.open(options));
    const auto buttonText = [&] {
      return book.control<QPushButton>(QStringLiteral("classJoinButton"))->text();
    };
    QCOMPARE(buttonText(), QStringLiteral("加入班级…"));
    QCOMPARE(status(book), QString());
    {
      ModalAnswerer answerer;
      book.press(QStringLiteral("classJoinButton"));
      QTRY_COMPARE(answerer.boxes().size(), 1);
      QCOMPARE(answerer.boxes()[0].text, QStringLiteral("已加入班级。以后交的试卷会送到班级。"));
    }
    QTRY_COMPARE(status(book), QStringLiteral("已送到班级"));
    QCOMPARE(buttonText(), QStringLiteral("退出班级…"));

    // Two papers handed in since, while the server cannot be reached.
    std::vector<KeptPaper> papers{samplePaper(4, "", 1), samplePaper(4, "", 2)};
    const auto now = QDateTime::currentMSecsSinceEpoch();
    // Stamped with the present time, which puts them after the joining.
    for (KeptPaper& p : papers) p.handedInAtMs = now;
    book.handIn(papers);
    const fs::path ini = fs::path(book.folder().toStdString()) / classroom::kLinkFileName;
    std::stringstream kept;
    kept << std::ifstream(ini).rdbuf();
    std::string away = kept.str();
    const std::string port = "port=" + server_.port();
    // Only the port changes, so port=54321 would become port=1. The link file must hold the port
    // in just this form: if find came back empty-handed, replace would throw out_of_range.
    away.replace(away.find(port), port.size(), "port=1");
    // The temporary stream closes at the end of the statement, so the book opened next finds the
    // whole text on disk.
    std::ofstream(ini) << away;
    QVERIFY(book.open(options));
    QTRY_COMPARE(status(book), QStringLiteral("还有 2 张试卷没送到班级（连不上服务器）"));
    QCOMPARE(onServer(), 0);

    // The saved text goes back unchanged, and the two waiting papers must now go out without being
    // handed in again.
    std::ofstream(ini) << kept.str();
    QVERIFY(book.open(options));
    QTRY_COMPARE(status(book), QStringLiteral("已送到班级"));
    // No polling is needed: the label has already said that everything was sent.
    QCOMPARE(onServer(), 2);

    {
      ModalAnswerer answerer(QMessageBox::Yes);
      book.press(QStringLiteral("classJoinButton"));
      // Leaving brings up two boxes where joining brought one; both are awaited before the button
      // and the file are checked.
      QTRY_COMPARE(answerer.boxes().size(), 2);
    }
    QCOMPARE(buttonText(), QStringLiteral("加入班级…"));
    QVERIFY(!fs::exists(ini));
    QCOMPARE(status(book), QString());
    QCOMPARE(
        readAnswerStore(answerStoreBeside(fs::path(book.folder().toStdString()))).papers.size(),
        2u);
  }
};

QTEST_MAIN(TestClassProgress)
#include "tst_class_progress.moc"
