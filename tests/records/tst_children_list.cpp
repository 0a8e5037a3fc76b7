// The family's list of children: which names and folders it takes, adopting a folder that holds
// records already, renaming and removing that never touch a child's files, and a list file it
// cannot read or does not know left exactly as it is.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "as_nobody.h"
#include "child_folder.h"
#include "children_list.h"
#include "file_bytes.h"

namespace {

// Each test starts with an empty home folder and no list file inside a new temporary folder, and
// works on a ChildrenList that list() builds afresh for every call, so a change reaches the next
// call only through the file on disk. The table-driven tests feed a name, a folder or a prepared
// list file to add() through added(), which turns a refusal into its message, and compare that
// text word for word. They then look at the list file and the folders to see that a refusal came
// before anything was written or made. Tests that depend on permissions or ownership set them
// first and, where another user must act, run the call through asNobody(). The concurrency test
// forks processes that share the one list file.
QString namesOf(const std::vector<Child>& children) {
  QStringList names;
  for (const Child& c : children) names << c.name;
  return names.join(',');
}

}  // namespace

// QtTest runs init() before each test function and again before each row of a table, so no row
// sees the children, links or modes another row left behind.
class TestChildrenList : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;

  QString home() const { return dir_->filePath(QStringLiteral("home")); }
  // init() does not make the config folder, so the first add() that succeeds has to make it along
  // with the file. Tests that write the list themselves must call mkpath() first.
  QString listFile() const { return dir_->filePath(QStringLiteral("config/children.json")); }
  ChildrenList list() const { return ChildrenList(listFile(), home()); }
  QString inHome(const QString& path) const { return QDir(home()).filePath(path); }

  // What add() says: empty when the child was added.
  QString added(const QString& name, const QString& folder = {}) const {
    // Only ChildrenError counts as a refusal. Another exception is not turned into text here but
    // leaves added(), so it cannot pass for an expected message.
    try {
      list().add(name, folder);
      return {};
    } catch (const ChildrenError& error) {
      return QString::fromUtf8(error.what());
    }
  }

 private slots:
  void init() {
    // The new folder is made before the assignment destroys the previous QTemporaryDir, which then
    // removes its folder with everything in it.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir().mkpath(home()));
  }

  // A refused row leaves the kept column empty because names() returns before it reads that
  // column.
  void names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kept");     // the name as the list keeps it
    QTest::addColumn<QString>("refusal");  // empty when taken
    const QString twenty = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
    QTest::newRow("plain") << "小明"
                           << "小明"
                           << "";
    QTest::newRow("blanks around dropped") << "  小明 "
                                           << "小明"
                                           << "";
    QTest::newRow("latin") << "Tom"
                           << "Tom"
                           << "";
    QTest::newRow("twenty characters") << twenty << twenty << "";
    // Characters, not UTF-16 units or bytes: twenty of these are forty units.
    const QString faces = QString(QStringLiteral("😀")).repeated(20);
    QTest::newRow("twenty characters outside the BMP") << faces << faces << "";
    // Only the exact names “.” and “..” are barred. Three dots have no special meaning in a path,
    // so they make an ordinary folder name.
    QTest::newRow("three dots") << "..."
                                << "..."
                                << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "名字不能是空的。";
    QTest::newRow("blanks only") << "   "
                                 << ""
                                 << "名字不能是空的。";
    QTest::newRow("twenty-one characters") << twenty + "一"
                                           << ""
                                           << "名字最多 20 个字。";
    // The name becomes one level of the path ~/算灵宝/<name>. With a slash, 小/明 would be a folder 明
    // inside a folder 小.
    QTest::newRow("slash") << "小/明"
                           << ""
                           << "名字里不能有“/”。";
    // The tab stands between two characters, where dropping the blanks around the name cannot
    // reach it.
    QTest::newRow("tab inside") << "小\t明"
                                << ""
                                << "名字里不能有控制字符。";
    // A bell is not white space, so it is still at the end after trimming and must be refused
    // rather than dropped.
    QTest::newRow("bell") << "小明\a"
                          << ""
                          << "名字里不能有控制字符。";
    QTest::newRow("line separator") << QStringLiteral("小\u2028明") << ""
                                    << "名字里不能有控制字符。";
    // Drawn as nothing: "小\u200b明" would sit beside 小明 looking the same.
    const QString invisible = QStringLiteral("名字里不能有看不见的字符或改变文字方向的字符。");
    QTest::newRow("zero-width space") << QStringLiteral("小\u200b明") << "" << invisible;
    QTest::newRow("right-to-left override") << QStringLiteral("\u202e小明") << "" << invisible;
    QTest::newRow("left-to-right mark at the end")
        << QStringLiteral("Tom\u200e") << "" << invisible;
    QTest::newRow("soft hyphen") << QStringLiteral("To\u00adm") << "" << invisible;
    QTest::newRow("word joiner") << QStringLiteral("小\u2060明") << "" << invisible;
    // Used as a folder name, “.” would lead to ~/算灵宝 itself and “..” to the home folder, so the
    // child would not get a folder of their own.
    QTest::newRow("dot") << "."
                         << ""
                         << "名字不能是“.”或“..”。";
    QTest::newRow("dot dot") << ".."
                             << ""
                             << "名字不能是“.”或“..”。";
  }

  void names() {
    QFETCH(QString, name);
    QFETCH(QString, kept);
    QFETCH(QString, refusal);
    QCOMPARE(added(name), refusal);
    if (!refusal.isEmpty()) {
      // The home folder was empty and the config folder absent before this one call, so finding
      // either path here would mean that add() wrote something before it judged the name.
      QVERIFY(!QFile::exists(listFile()));
      QVERIFY(!QFileInfo::exists(inHome(QStringLiteral("算灵宝"))));
      return;
    }
    // Copied into a local vector, so the entries stay valid after the temporary ChildrenList is
    // gone. This is a second object, so the child it reports must have come from the saved file.
    const std::vector<Child> children = list().children();
    QCOMPARE(children.size(), std::size_t{1});
    QCOMPARE(children[0].name, kept);
    // A new child's folder is made at once: ~/算灵宝/<name>.
    QCOMPARE(children[0].folder, inHome(QStringLiteral("算灵宝/") + kept));
    QVERIFY(QFileInfo(children[0].folder).isDir());
  }

  // With 小明 in ~/算灵宝/小明 and Tom in ~/tom already on the list.
  void secondChild_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");   // relative to home, or absolute; empty for their own
    QTest::addColumn<QString>("refusal");  // %1: the home folder, <list>: the list's
    QTest::newRow("own folder") << "小红"
                                << ""
                                << "";
    // Inside another child's folder is allowed: the first child may have the home folder.
    QTest::newRow("inside another's folder") << "小红"
                                             << "tom/sub"
                                             << "";
    // The folder given is <home>/., yet the message shows <home>, so the path is cleaned before it
    // is named. Both 小明 and Tom have folders in there; the message names 小明, who comes first on
    // the list.
    QTest::newRow("a folder holding another's")
        << "小红"
        << "."
        << "文件夹 %1 里面有“小明”的文件夹 "
           "%1/算灵宝/小明，不能再给另一个孩子用，请选一个别的文件夹。";
    // Containment is judged by where the link leads, while the message shows the link as it was
    // chosen, since that is the path the user knows.
    QTest::newRow("a folder holding another's through a link")
        << "小红"
        << "算灵宝-link"
        << "文件夹 %1/算灵宝-link 里面有“小明”的文件夹 %1/算灵宝/小明，不能再给另一个孩子用，"
           "请选一个别的文件夹。";
    const QString system = QStringLiteral(
        "文件夹 %1 是系统自己的文件夹，不能放孩子的练习记录，请选一个自己的文件夹。");
    // The root also holds the folders of both children, so this row fixes the order too: the
    // reason about system folders is given before the one about holding another child's folder.
    QTest::newRow("the root") << "小红"
                              << "/" << system.arg("/");
    QTest::newRow("/dev") << "小红"
                          << "/dev" << system.arg("/dev");
    QTest::newRow("/proc") << "小红"
                           << "/proc" << system.arg("/proc");
    QTest::newRow("inside /usr") << "小红"
                                 << "/usr/share" << system.arg("/usr/share");
    // Here arg() puts the text “%1/etc-link” into the message, so a %1 is in it again, and
    // secondChild() fills that one with the home folder. The result names <home>/etc-link, not
    // /etc.
    QTest::newRow("/etc through a link") << "小红"
                                         << "etc-link" << system.arg("%1/etc-link");
    const QString listFolder = QStringLiteral(
        "文件夹 %1 放着算灵宝自己的设置和孩子名单，不能放孩子的练习记录，请选一个别的文件夹。");
    // The path given is <home>/../config, but the message is expected to show it without the “..”.
    // secondChild() puts the real config path in place of <list>.
    QTest::newRow("the list's folder") << "小红"
                                       << "../config" << listFolder.arg("<list>");
    QTest::newRow("inside the list's folder") << "小红"
                                              << "../config/sub" << listFolder.arg("<list>/sub");
    QTest::newRow("same name") << "小明"
                               << ""
                               << "已经有一个叫“小明”的孩子了。";
    // Names are compared without regard to case, and the message quotes the spelling already on
    // the list: typing TOM is answered with Tom.
    QTest::newRow("same name, other case") << "TOM"
                                           << ""
                                           << "已经有一个叫“Tom”的孩子了。";
    QTest::newRow("another's folder")
        << "小红"
        << "算灵宝/小明"
        << "文件夹 %1/算灵宝/小明 已经是“小明”的了，两个孩子不能共用一个文件夹。";
    QTest::newRow("another's folder, spelled otherwise")
        << "小红"
        << "./算灵宝//小明/"
        << "文件夹 %1/算灵宝/小明 已经是“小明”的了，两个孩子不能共用一个文件夹。";
    QTest::newRow("another's folder through a link")
        << "小红"
        << "link"
        << "文件夹 %1/link 已经是“Tom”的了，两个孩子不能共用一个文件夹。";
    // ~/算灵宝/Jerry, Jerry's own folder, is a link to Tom's: no folder is made for him.
    QTest::newRow("own folder is another's through a link")
        << "Jerry"
        << ""
        << "文件夹 %1/算灵宝/Jerry 已经是“Tom”的了，两个孩子不能共用一个文件夹。";
    // A folder chosen by the user must exist already. Only a child's own folder under ~/算灵宝 is
    // made by add(), and secondChild() checks that “nowhere” was not created.
    QTest::newRow("missing folder") << "小红"
                                    << "nowhere"
                                    << "没有文件夹 %1/nowhere。";
    QTest::newRow("a file, not a folder") << "小红"
                                          << "note.txt"
                                          << "没有文件夹 %1/note.txt。";
  }

  // The order of the setup matters. Adding 小明 makes ~/算灵宝, which has to exist before the link
  // 算灵宝/Jerry can be put into it, and ~/tom must exist before Tom is given it. The extra links and
  // folders come after both adds, and the bytes of the list are taken last, as the state a refusal
  // must leave.
  void secondChild() {
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, refusal);
    QCOMPARE(added(QStringLiteral("小明")), QString());
    QVERIFY(QDir().mkpath(inHome(QStringLiteral("tom"))));
    QCOMPARE(added(QStringLiteral("Tom"), inHome(QStringLiteral("tom"))), QString());
    QVERIFY(QFile::link(inHome(QStringLiteral("tom")), inHome(QStringLiteral("link"))));
    QVERIFY(QFile::link(inHome(QStringLiteral("tom")), inHome(QStringLiteral("算灵宝/Jerry"))));
    QVERIFY(QFile::link(inHome(QStringLiteral("算灵宝")), inHome(QStringLiteral("算灵宝-link"))));
    QVERIFY(QFile::link(QStringLiteral("/etc"), inHome(QStringLiteral("etc-link"))));
    QVERIFY(QDir().mkpath(inHome(QStringLiteral("tom/sub"))));
    const QString config = QFileInfo(listFile()).path();
    QVERIFY(QDir().mkpath(config + QStringLiteral("/sub")));
    writeFile(inHome(QStringLiteral("note.txt")), "note");
    const QByteArray before = fileBytes(listFile());

    // An empty cell becomes a null string, which asks for the child's own folder; a path starting
    // with “/” is used as it is; anything else is taken from the home folder, so “tom/sub” becomes
    // <home>/tom/sub.
    const QString given =
        folder.isEmpty() ? QString() : (folder.startsWith('/') ? folder : inHome(folder));
    // replace() changes the string it is called on, so it works on a copy of the message. <list>
    // is filled first and %1 after it, which also serves the rows that mention only one of them.
    QCOMPARE(added(name, given),
             refusal.isEmpty() ? refusal : QString(refusal).replace("<list>", config).arg(home()));
    if (!refusal.isEmpty()) {
      QCOMPARE(fileBytes(listFile()), before);
      QVERIFY(!QFileInfo::exists(inHome(QStringLiteral("nowhere"))));
      return;
    }
    const std::optional<Child> child = list().find(name);
    QVERIFY(child);
    // The list keeps a chosen folder in its cleaned form, hence cleanPath() on the expected side.
    // The new child is expected at the end, after the two already there.
    QCOMPARE(child->folder,
             folder.isEmpty() ? inHome(QStringLiteral("算灵宝/") + name) : QDir::cleanPath(given));
    QCOMPARE(namesOf(list().children()), QStringLiteral("小明,Tom,") + name);
  }

  // The system's trees are refused wherever the home folder is not; the places people keep their
  // own files and drives are not. None of these folders needs to exist.
  void systemFolders_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("home");
    QTest::addColumn<bool>("refused");
    QTest::newRow("/etc") << "/etc"
                          << "/home/ann" << true;
    QTest::newRow("inside /var") << "/var/lib/小明"
                                 << "/home/ann" << true;
    QTest::newRow("/run/user") << "/run/user/1000"
                               << "/home/ann" << true;
    // The folder that holds a user's drives is refused, but a drive inside it is accepted:
    // /run/media/ann fails, while /run/media/ann/U盘/小明 passes further down.
    QTest::newRow("/run/media itself") << "/run/media/ann"
                                       << "/home/ann" << true;
    // /home only holds the homes of others and is refused as a whole, yet /home/bob is accepted
    // below even though the home folder given is /home/ann.
    QTest::newRow("/home") << "/home"
                           << "/home/ann" << true;
    QTest::newRow("/media") << "/media"
                            << "/home/ann" << true;
    QTest::newRow("/usr spelled otherwise") << "/usr/../usr/./"
                                            << "/home/ann" << true;
    // Paths must be matched by whole components. A plain comparison of the first characters would
    // take /usrdata for a part of /usr.
    QTest::newRow("a name that starts like /usr") << "/usrdata/小明"
                                                  << "/home/ann" << false;
    QTest::newRow("a drive under /run/media") << "/run/media/ann/U盘/小明"
                                              << "/home/ann" << false;
    QTest::newRow("a drive under /media") << "/media/ann/U盘"
                                          << "/home/ann" << false;
    QTest::newRow("a drive on /mnt") << "/mnt"
                                     << "/home/ann" << false;
    QTest::newRow("/tmp") << "/tmp/小明"
                          << "/home/ann" << false;
    QTest::newRow("another user's home") << "/home/bob"
                                         << "/home/ann" << false;
    // /var/lib/小明 is refused above, but here the home folder itself lies in /var, and whatever is
    // inside the home folder is let through.
    QTest::newRow("a home inside /var") << "/var/lib/ann/算灵宝/小明"
                                        << "/var/lib/ann" << false;
    // The exception for the home folder does not extend to the root: with “/” as home, “/” is
    // still refused.
    QTest::newRow("the root, home or not") << "/"
                                           << "/" << true;
  }

  void systemFolders() {
    QFETCH(QString, folder);
    QFETCH(QString, home);
    QFETCH(bool, refused);
    // folderProblem() is called directly, because add() would refuse these folders for not
    // existing, and making them would mean writing into the real system.
    const QString problem = folderProblem(folder, {}, home, listFile());
    QCOMPARE(problem.contains(QStringLiteral("是系统自己的文件夹")), refused);
    // An accepted folder must give no problem of any kind, not merely a different one. As these
    // folders may not exist, this also shows that folderProblem() does not report a missing
    // folder.
    if (!refused) QCOMPARE(problem, QString());
  }

  // Missing: not a folder now, or the folder a drive is mounted on while no drive is there.
  void missingFolders_data() {
    QTest::addColumn<QString>("folder");  // in the test's folder
    QTest::addColumn<QString>("fstab");   // the mount table's line; %1: the folder
    QTest::addColumn<bool>("mounted");    // the folder is in the table of what is mounted now
    QTest::addColumn<bool>("missing");
    QTest::newRow("there") << "kid"
                           << "" << false << false;
    QTest::newRow("deleted") << "gone"
                             << "" << false << true;
    QTest::newRow("a file") << "note.txt"
                            << "" << false << true;
    QTest::newRow("a link to a folder") << "kid-link"
                                        << "" << false << false;
    QTest::newRow("a link to nothing") << "gone-link"
                                       << "" << false << true;
    // The folder exists, but fstab names it as a mount point and the table of mounts does not list
    // it. Records written now would land under the drive's place and be hidden once the drive is
    // mounted, so it counts as missing.
    QTest::newRow("a drive's folder, no drive")
        << "drive"
        << "UUID=1234-ABCD %1 vfat noauto,user 0 0" << false << true;
    QTest::newRow("a drive's folder, no drive, named through a link")
        << "drive-link"
        << "UUID=1234-ABCD %1 vfat noauto,user 0 0" << false << true;
    QTest::newRow("a drive's folder with a space, no drive")
        << "U 盘"
        << "LABEL=U %1 vfat noauto 0 0" << false << true;
    QTest::newRow("a drive's folder, the drive there")
        << "drive"
        << "UUID=1234-ABCD %1 vfat noauto,user 0 0" << true << false;
    // The table holds the path of “kid” with “-not” added, so a match on the beginning of the path
    // would wrongly report “kid” as missing.
    QTest::newRow("the table names another folder")
        << "kid"
        << "UUID=1234-ABCD %1-not vfat noauto 0 0" << false << false;
    // The second field of a swap line is the word none rather than a path, so the line must not be
    // taken for a drive's folder.
    QTest::newRow("swap") << "kid"
                          << "/swapfile none swap sw 0 0" << false << false;
  }

  void missingFolders() {
    QFETCH(QString, folder);
    QFETCH(QString, fstab);
    QFETCH(bool, mounted);
    QFETCH(bool, missing);
    for (const char* made : {"kid", "drive", "U 盘"})
      QVERIFY(QDir().mkpath(dir_->filePath(QString::fromUtf8(made))));
    writeFile(dir_->filePath(QStringLiteral("note.txt")), "note");
    QVERIFY(QFile::link(dir_->filePath("kid"), dir_->filePath("kid-link")));
    QVERIFY(QFile::link(dir_->filePath("gone"), dir_->filePath("gone-link")));
    QVERIFY(QFile::link(dir_->filePath("drive"), dir_->filePath("drive-link")));
    const QString path = dir_->filePath(folder);
    // The table names the real folder, a blank written as \040 as fstab writes it.
    const QString real = QFileInfo(path).canonicalFilePath();
    // Example: a folder ending in “U 盘” is written as “U\040盘”. For “gone” and “gone-link”
    // canonicalFilePath() is empty, which does no harm, as those rows put no folder into either
    // table.
    const QString named = QString(real).replace(' ', QStringLiteral("\\040"));
    const QString fstabFile = dir_->filePath(QStringLiteral("fstab"));
    const QString mountsFile = dir_->filePath(QStringLiteral("mounts"));
    // A row without an fstab entry still gets a comment and an empty line, so the reader has to
    // pass over both.
    writeFile(fstabFile, QStringLiteral("# a comment\n%1\n")
                             .arg(fstab.isEmpty() ? fstab : fstab.arg(named))
                             .toUtf8());
    // The mounted drive appears as /dev/sdb1 here but by UUID in fstab, so the two tables can be
    // matched only by folder. With nothing mounted, the table still lists the root, as a running
    // system's would.
    writeFile(mountsFile, mounted ? QStringLiteral("/dev/sdb1 %1 vfat rw 0 0\n").arg(named).toUtf8()
                                  : QByteArray("/dev/sda1 / ext4 rw 0 0\n"));
    QCOMPARE(folderMissing(path, fstabFile, mountsFile), missing);
  }

  // The family's first child may keep the records in the home folder as they are.
  void firstChildAdoptsHome() {
    QVERIFY(!list().offersHomeFolder());  // no ~/题目.txt: nothing to keep
    const QByteArray log = gbkLines({QStringLiteral("2024年3月8日 09:05:07"), "1＋1＝", ""});
    writeFile(inHome(QStringLiteral("题目.txt")), log);
    QVERIFY(list().offersHomeFolder());

    // The home folder is accepted because no other child has a folder inside it yet. In
    // secondChild() the same folder is refused for that reason.
    const Child child = list().add(QStringLiteral("小明"), home());
    QCOMPARE(child.folder, home());
    QVERIFY(!list().offersHomeFolder());  // asked once: the list is no longer empty
    QCOMPARE(fileBytes(inHome(QStringLiteral("题目.txt"))), log);
    // The list file lies in config beside the home folder, so it does not show up here. ~/算灵宝 must
    // be absent too, since a child who was given a folder needs none made.
    QCOMPARE(QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("题目.txt")});  // nothing moved, nothing made
  }

  void renameAndRemoveKeepFiles() {
    QCOMPARE(added(QStringLiteral("小明")), QString());
    QCOMPARE(added(QStringLiteral("小红")), QString());
    const QString folder = inHome(QStringLiteral("算灵宝/小明"));
    writeFile(folder + QStringLiteral("/题目.txt"), "log");
    writeFile(folder + QStringLiteral("/出题设置.ini"), "settings");

    // Two refusals are checked before the rename that works: a new name that another child has,
    // and an old name that nobody has. The list must come through both unchanged for the next
    // steps to hold.
    QVERIFY_THROWS_EXCEPTION(ChildrenError,
                             list().rename(QStringLiteral("小明"), QStringLiteral("小红")));
    QVERIFY_THROWS_EXCEPTION(ChildrenError,
                             list().rename(QStringLiteral("小刚"), QStringLiteral("小强")));
    list().rename(QStringLiteral("小明"), QStringLiteral("明明"));
    QCOMPARE(namesOf(list().children()), QStringLiteral("明明,小红"));
    QCOMPARE(list().find(QStringLiteral("明明"))->folder, folder);  // the folder keeps its name

    list().remove(QStringLiteral("明明"));
    QVERIFY_THROWS_EXCEPTION(ChildrenError, list().remove(QStringLiteral("明明")));
    QCOMPARE(namesOf(list().children()), QStringLiteral("小红"));
    QCOMPARE(fileBytes(folder + QStringLiteral("/题目.txt")), QByteArray("log"));
    QCOMPARE(fileBytes(folder + QStringLiteral("/出题设置.ini")), QByteArray("settings"));
    // Added again, the child finds the old records in the old folder.
    QCOMPARE(added(QStringLiteral("明明"), folder), QString());
    // The old folder had to be given explicitly, since 明明's own folder would be ~/算灵宝/明明. Coming
    // back counts as a new entry, so the child is now last.
    QCOMPARE(namesOf(list().children()), QStringLiteral("小红,明明"));
  }

  // A later version's keys, top-level or a child's, survive this version's writing.
  void keysOfLaterVersionsKept() {
    QVERIFY(QDir().mkpath(QFileInfo(listFile()).path()));
    QVERIFY(QDir().mkpath(inHome(QStringLiteral("a"))));
    // The list is written by hand with one unknown key at each level, theme at the top and colour
    // in the child. Its version is 1; a list with version 2 is refused altogether in
    // listLeftAlone().
    writeFile(listFile(), QStringLiteral(R"({"format": "算灵宝的孩子名单", "version": 1,
      "theme": "blue", "children": [{"name": "小明", "folder": "%1", "colour": "red"}]})")
                              .arg(inHome(QStringLiteral("a")))
                              .toUtf8());
    // Adding a child makes the program read the whole list and write it again, which is the step
    // where unknown keys could be lost.
    QCOMPARE(added(QStringLiteral("小红")), QString());
    const QJsonObject top = QJsonDocument::fromJson(fileBytes(listFile())).object();
    QCOMPARE(top.value("theme").toString(), QStringLiteral("blue"));
    const QJsonObject first = top.value("children").toArray().at(0).toObject();
    QCOMPARE(first.value("colour").toString(), QStringLiteral("red"));
    QCOMPARE(namesOf(list().children()), QStringLiteral("小明,小红"));
    // The names are the family's own: the file is its owner's alone.
    QCOMPARE(int(QFileInfo(listFile()).permissions() & 0x0077), 0);
  }

  // A family's list holds up to 200 children; the 201st is refused and the list left as it was.
  void fullList() {
    for (int i = 1; i <= ChildrenList::kMaxChildren; ++i) {
      const QString name = QStringLiteral("孩子%1").arg(i);
      QVERIFY(QDir().mkpath(inHome(name)));
    }
    QJsonArray entries;
    for (int i = 1; i <= ChildrenList::kMaxChildren; ++i)
      entries.append(QJsonObject{{"name", QStringLiteral("孩子%1").arg(i)},
                                 {"folder", inHome(QStringLiteral("孩子%1").arg(i))}});
    QVERIFY(QDir().mkpath(QFileInfo(listFile()).path()));
    // Writing the file directly fills the list without 200 separate adds. It has no version key
    // and is still accepted, as the count just below shows.
    writeFile(
        listFile(),
        QJsonDocument(QJsonObject{{"format", "算灵宝的孩子名单"}, {"children", entries}}).toJson());
    const QByteArray before = fileBytes(listFile());
    QCOMPARE(list().children().size(), std::size_t(ChildrenList::kMaxChildren));
    QCOMPARE(added(QStringLiteral("小明")),
             QStringLiteral("名单里已经有 200 个孩子了，不能再添加。"));
    QCOMPARE(fileBytes(listFile()), before);
    // The limit is checked before the child's folder is made, so the refused child leaves no empty
    // folder behind.
    QVERIFY(!QFileInfo::exists(inHome(QStringLiteral("算灵宝/小明"))));
  }

  void listLeftAlone_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");  // %1: the list file
    QTest::newRow("garbage") << "garbage"
                             << "%1 不是算灵宝的孩子名单，程序不会改动它。";
    QTest::newRow("empty") << "empty"
                           << "%1 不是算灵宝的孩子名单，程序不会改动它。";
    QTest::newRow("another program's JSON") << "foreign"
                                            << "%1 不是算灵宝的孩子名单，程序不会改动它。";
    QTest::newRow("a bad name inside") << "bad name"
                                       << "%1 不是算灵宝的孩子名单，程序不会改动它。";
    // Kept as written, a name not composed (NFC) would be a second 小明 beside the first.
    QTest::newRow("a name not composed") << "not composed"
                                         << "%1 不是算灵宝的孩子名单，程序不会改动它。";
    QTest::newRow("an invisible character in a name")
        << "invisible"
        << "%1 不是算灵宝的孩子名单，程序不会改动它。";
    QTest::newRow("a name twice, in other case") << "twice"
                                                 << "%1 不是算灵宝的孩子名单，程序不会改动它。";
    QTest::newRow("more children than a family has")
        << "too long"
        << "孩子名单 %1 里有 201 个孩子，比一家人能有的多（最多 200 "
           "个），它多半坏了，程序不会改动它。";
    QTest::newRow("newer") << "newer"
                           << "孩子名单 %1 是新版本的算灵宝写的，程序不会改动它。";
    QTest::newRow("a folder") << "folder"
                              << "孩子名单 %1 是一个文件夹，程序不会改动它。";
    QTest::newRow("unreadable") << "unreadable"
                                << "孩子名单 %1 读不出来（没有权限），程序不会改动它。";
  }

  void listLeftAlone() {
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    const QString folder = QFileInfo(listFile()).path();
    QVERIFY(QDir().mkpath(folder));
    // This list is valid and is used only for the unreadable row, so the missing permission is the
    // one thing that can cause the refusal there.
    const QByteArray ours = R"({"format": "算灵宝的孩子名单", "children": []})";
    const auto listOf = [](const QStringList& names) {
      QJsonArray entries;
      for (const QString& name : names)
        entries.append(QJsonObject{{"name", name}, {"folder", "/tmp"}});
      return QJsonDocument(QJsonObject{{"format", "算灵宝的孩子名单"}, {"children", entries}})
          .toJson();
    };
    QStringList many;
    for (int i = 1; i <= ChildrenList::kMaxChildren + 1; ++i)
      many << QStringLiteral("孩子%1").arg(i);
    // The rows “empty” and “folder” both fall through to the last, empty value, and “folder” never
    // uses it. In “not composed” the name is an e followed by a combining diaeresis, which NFC
    // would join into the single character ë.
    QByteArray bytes =
        setup == "not composed" ? listOf({QStringLiteral("Zoe\u0308")})
        : setup == "invisible"  ? listOf({QStringLiteral("小明"), QStringLiteral("小\u200b明")})
        : setup == "twice"      ? listOf({QStringLiteral("Tom"), QStringLiteral("tom")})
        : setup == "too long"   ? listOf(many)
        : setup == "garbage"    ? QByteArray("\x89PNG\r\n\x1a\n", 8)
        : setup == "foreign"    ? QByteArray(R"({"children": []})")
        : setup == "bad name" ? QByteArray(R"({"format": "算灵宝的孩子名单", "children": [)"
                                           R"({"name": "a/b", "folder": "/tmp"}]})")
        : setup == "newer"
            ? QByteArray(R"({"format": "算灵宝的孩子名单", "version": 2, "children": []})")
        : setup == "unreadable" ? ours
                                : QByteArray();
    if (setup == "folder") {
      QVERIFY(QDir().mkdir(listFile()));
    } else {
      writeFile(listFile(), bytes);
    }
    const QString expected = reason.arg(listFile());

    QString said;
    if (setup == "unreadable") {
      QVERIFY(chmod(QFile::encodeName(listFile()).constData(), 0) == 0);
      // QTemporaryDir makes its folder for the owner alone, so another user must first be let
      // through it. The config folder is opened for writing as well, because add() puts its lock
      // file there before it finds the list unreadable.
      QVERIFY(chmod(QFile::encodeName(dir_->path()).constData(), 0755) == 0);
      QVERIFY(chmod(QFile::encodeName(folder).constData(), 0777) == 0);
      // Root may read a file whatever its mode bits say, so the attempt has to run as an ordinary
      // user for the refusal to occur.
      said = asNobody([this]() -> std::string {
        try {
          list().add(QStringLiteral("小明"));
          return "added";
        } catch (const ChildrenError& error) {
          return error.what();
        }
      });
      // Gives the owner access again, without which the comparison of the bytes below would fail
      // when the tests are not run as root.
      QVERIFY(chmod(QFile::encodeName(listFile()).constData(), 0600) == 0);
    } else {
      said = added(QStringLiteral("小明"));
      QVERIFY_THROWS_EXCEPTION(ChildrenError, list().children());
      // children() throws for such a list, but offersHomeFolder() must answer false without
      // throwing.
      QVERIFY(!list().offersHomeFolder());
    }
    QCOMPARE(said, expected);
    if (setup == "folder") {
      QVERIFY(QFileInfo(listFile()).isDir());
    } else {
      QCOMPARE(fileBytes(listFile()), bytes);
    }
    // Nothing beside it but the lock of the change that was refused.
    const QString lock = QStringLiteral("children.json.lock");
    // entryList() sorts by name, which puts the list before its lock. With QDir::Files a folder
    // called children.json is not reported, so only the lock is expected in that row.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             (setup == "folder" ? QStringList{lock}
                                : QStringList{QStringLiteral("children.json"), lock}));
  }

  // Programs adding children at the same moment: each read-change-write waits for the one
  // before it, so no child is lost.
  void addsAtOnceLoseNoChild() {
    constexpr int kRounds = 40;
    constexpr int kAdders = 4;
    for (int round = 0; round < kRounds; ++round) {
      // Only the list is removed between rounds. The lock file and the children's folders stay, so
      // from the second round on each add() finds its child's folder already there and must accept
      // it.
      QFile::remove(listFile());
      // The pipe serves as a starting gate and carries no data: read() returns in the children
      // when the last write end is closed. Each child therefore closes its own copy first; a copy
      // left open would keep all of them waiting for ever.
      int go[2];
      QVERIFY(pipe(go) == 0);
      std::vector<pid_t> adders;
      for (int a = 0; a < kAdders; ++a) {
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
          ::close(go[1]);
          char c;
          [[maybe_unused]] const ssize_t n = ::read(go[0], &c, 1);  // released all at once
          // _exit() ends the child right here. If it returned from this function, it would carry
          // on as a second test run and remove the temporary folder its siblings still use.
          _exit(added(QStringLiteral("孩子%1").arg(a)).isEmpty() ? 0 : 1);
        }
        adders.push_back(pid);
      }
      ::close(go[0]);
      ::close(go[1]);
      int failed = 0;
      // Every child is waited for before the list is read, so no add() is still under way. One
      // that crashed counts as failed just like one that was refused.
      for (const pid_t pid : adders) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
      }
      QCOMPARE(failed, 0);
      // Only the number of children is compared, because the order in which the processes get the
      // lock differs from run to run. The message gives the round and the names that survived.
      QVERIFY2(
          list().children().size() == std::size_t{kAdders},
          qPrintable(QStringLiteral("round %1: %2").arg(round).arg(namesOf(list().children()))));
    }
  }

  // Judged by the mode bits and the owner, for root too: a read-only list or another user's is
  // never replaced; a list rewritten stays its owner's, readable by its owner alone.
  void writeBars_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("othersFile");
    QTest::addColumn<QString>("refusal");  // %1: the list; empty when the child is added
    QTest::addColumn<int>("modeAfter");
    const QString readOnly = QStringLiteral("孩子名单 %1 是只读的，程序不会改动它。");
    const QString others = QStringLiteral("孩子名单 %1 是另一个用户的文件，程序不会改动它。");
    QTest::newRow("read-only for all") << 0444 << false << readOnly << 0444;
    QTest::newRow("read-only for its owner") << 0400 << false << readOnly << 0400;
    QTest::newRow("another user's") << 0600 << true << others << 0600;
    // The mode would let anyone write here, so the refusal can only come from the owner of the
    // file.
    QTest::newRow("another user's, writable by all") << 0666 << true << others << 0666;
    QTest::newRow("ours") << 0600 << false << "" << 0600;
    QTest::newRow("ours, readable by all: made our own") << 0644 << false << "" << 0600;
  }

  void writeBars() {
    QFETCH(int, mode);
    QFETCH(bool, othersFile);
    QFETCH(QString, refusal);
    QFETCH(int, modeAfter);
    if (othersFile && geteuid() != 0) QSKIP("giving a file to another user needs root");
    // The first child is added normally, so a real list exists before its owner and mode are
    // changed. The state to compare with is taken after those changes.
    QCOMPARE(added(QStringLiteral("小明")), QString());
    const QByteArray path = QFile::encodeName(listFile());
    if (othersFile) QVERIFY(chown(path.constData(), 65534, 65534) == 0);
    QVERIFY(chmod(path.constData(), static_cast<mode_t>(mode)) == 0);
    struct stat before {};
    QVERIFY(stat(path.constData(), &before) == 0);
    const QByteArray bytes = fileBytes(listFile());

    QCOMPARE(added(QStringLiteral("小红")), refusal.isEmpty() ? refusal : refusal.arg(listFile()));
    struct stat after {};
    QVERIFY(stat(path.constData(), &after) == 0);
    QCOMPARE(int(after.st_mode & 07777), modeAfter);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    if (!refusal.isEmpty()) {
      // A replaced file would have a new inode even with equal contents, so this catches a rewrite
      // that comparing the bytes would miss.
      QCOMPARE(after.st_ino, before.st_ino);
      QCOMPARE(fileBytes(listFile()), bytes);
    } else {
      QCOMPARE(namesOf(list().children()), QStringLiteral("小明,小红"));
    }
  }

  // Root (sudo -E) adding the first child of a user's family: the list's folder, the list, its
  // lock and the child's folder are the user's, who goes on adding children.
  void listMadeByRootIsTheUsers() {
    if (geteuid() != 0) QSKIP("needs root");
    // Both folders are handed over because the files are made in two places: config with the list
    // and its lock under the temporary folder, and 算灵宝 with the child's folder under home.
    QVERIFY(chown(QFile::encodeName(dir_->path()).constData(), 65534, 65534) == 0);
    QVERIFY(chown(QFile::encodeName(home()).constData(), 65534, 65534) == 0);
    QCOMPARE(added(QStringLiteral("小明")), QString());
    for (const QString& made :
         {QFileInfo(listFile()).path(), listFile(), listFile() + QStringLiteral(".lock"),
          inHome(QStringLiteral("算灵宝")), inHome(QStringLiteral("算灵宝/小明"))}) {
      struct stat st {};
      QVERIFY(stat(QFile::encodeName(made).constData(), &st) == 0);
      QVERIFY2(st.st_uid == 65534 && st.st_gid == 65534, qPrintable(made));
    }
    // The second add() needs the lock, the list and both parent folders to be usable by an
    // ordinary user, so it tests in practice what the ownership checks above compare one by one.
    const QString said = asNobody([this]() -> std::string {
      try {
        list().add(QStringLiteral("小红"));
        return namesOf(list().children()).toStdString();
      } catch (const ChildrenError& error) {
        return error.what();
      }
    });
    QCOMPARE(said, QStringLiteral("小明,小红"));
  }
};

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestChildrenList)
#include "tst_children_list.moc"
