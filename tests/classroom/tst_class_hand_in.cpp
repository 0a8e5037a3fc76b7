// A joined child's window: 交卷 keeps the paper in the log and the store as always and only wakes
// the sender, which sends it on its own thread — to the real server, or to one that never answers
// while the window goes on.
#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "answer_store.h"
#include "class_admin.h"
#include "class_link.h"
#include "class_schema.h"
#include "class_server.h"
#include "class_test_server.h"
#include "form1.h"
#include "form_fixture.h"

namespace fs = std::filesystem;

class TestClassHandIn : public QObject {
  Q_OBJECT

  ClassServer server_;

  // A paper drawn and handed in through the window's own buttons, in `folder`.
  static void handInOne(FormFixture& form, const QString& folder) {
    QVERIFY(QDir::setCurrent(folder));
    form.start(QStringLiteral("小明"));
    form.press(QStringLiteral("Button1"));
    form.press(QStringLiteral("Button2"));
  }

  static std::size_t papersKept(const QString& folder) {
    return readAnswerStore(answerStoreBeside(fs::path(folder.toStdString()))).papers.size();
  }

 private slots:
  void initTestCase() {
    prepareWindowTests();
    QString why;
    QVERIFY2(server_.open(&why), qPrintable(why));
  }

  void handInReachesTheClass() {
    QTemporaryDir dir;
    qputenv("PGPASSFILE", QFile::encodeName(dir.filePath(".pgpass")));
    const std::string db = server_.freshDatabase();
    const std::string cls = ClassServer::unique("w");
    auto admin = classroom::connect(server_.admin(db));
    classroom::init(*admin, cls);
    classroom::PublicAddress where;
    where.host = server_.tcpHost();
    const std::string line = classroom::addPupil(*admin, cls, "小明", where);
    classroom::joinClass(dir.path().toStdString(), line, classroom::passwordFile(), 0);

    FormFixture form;
    handInOne(form, dir.path());
    QCOMPARE(papersKept(dir.path()), 1u);
    const auto onServer = [&] {
      pqxx::connection c(server_.admin(db));
      pqxx::read_transaction t(c);
      return t.exec("SELECT count(*) FROM suanlingbao.papers")[0][0].as<int>();
    };
    QTRY_COMPARE(onServer(), 1);
  }

  // A server that takes the connection and never says a word: the hand-in is done and the
  // window free while the sender still waits for it.
  void handInWhileTheServerNeverAnswers() {
    QTemporaryDir dir;
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    std::ofstream(dir.filePath(QString::fromUtf8(classroom::kLinkFileName)).toStdString())
        << "[班级]\n连接=host=127.0.0.1 port=" << silent.serverPort()
        << " user=slb_pupil_x_1 dbname=d sslmode=disable\n加入时间=0\n";

    FormFixture form;
    handInOne(form, dir.path());
    // Kept before the press returned, as without a class.
    QCOMPARE(papersKept(dir.path()), 1u);
    QVERIFY(QFile(dir.filePath(QStringLiteral("题目.txt"))).size() > 0);
    QVERIFY(!form.control(QStringLiteral("Button2"))->isEnabled());
    // The sender reaches out after the hand-in, and is still waiting.
    QTRY_VERIFY(silent.hasPendingConnections());
    form.press(QStringLiteral("Button1"));  // the window goes on meanwhile
    QVERIFY(form.control(QStringLiteral("Button2"))->isEnabled());
  }
};

QTEST_MAIN(TestClassHandIn)
#include "tst_class_hand_in.moc"
