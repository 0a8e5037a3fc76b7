/*
 * Keeps the list of children in a JSON file and answers every question about it from that file,
 * since nothing read from it is held between calls. A change takes the lock, reads the file
 * afresh, checks the request, edits the JSON entries and writes the whole list back. The lock has
 * to come before the read, or a change made by another program in between would be lost. Whatever
 * is refused leaves as a ChildrenError carrying the sentence to show.
 */
#include "children_list.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cerrno>

#include "child_folder.h"
#include "kept_file.h"
#include "log_path.h"
#include "system_errors.h"
#include "user_settings.h"

const QString ChildrenList::kChildrenFolder = QStringLiteral("算灵宝");

namespace {

const QString kListName = QStringLiteral("children.json");
// Beside the list: held through every read-change-write, as the list itself is replaced.
const QString kLockSuffix = QStringLiteral(".lock");
// The mark that tells our list from any other children.json.
const QString kFormat = QStringLiteral("算灵宝的孩子名单");
// Stamped on the list at each write. A file with a higher number is refused, while one whose
// version is missing or not a number is read as this one.
constexpr int kVersion = 1;
// These keys are the file's format: with "format", "children", "name" or "folder" renamed here,
// readStored() would refuse the lists of children already on disk.
const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kChildrenKey = QStringLiteral("children");
const QString kNameKey = QStringLiteral("name");
const QString kFolderKey = QStringLiteral("folder");

// %1: the list's file, %2: the system's reason.
const QString kListUnreadable = QStringLiteral("孩子名单 %1 读不出来（%2），程序不会改动它。");
const QString kListIsFolder = QStringLiteral("孩子名单 %1 是一个文件夹，程序不会改动它。");
const QString kListNotOurs = QStringLiteral("%1 不是算灵宝的孩子名单，程序不会改动它。");
// %1: the list's file, %2: how many children it holds, %3: the most a list holds.
const QString kListTooLong = QStringLiteral(
    "孩子名单 %1 里有 %2 个孩子，比一家人能有的多（最多 %3 个），它多半坏了，程序不会改动它。");
const QString kListFull = QStringLiteral("名单里已经有 %1 个孩子了，不能再添加。");
const QString kListNewer = QStringLiteral("孩子名单 %1 是新版本的算灵宝写的，程序不会改动它。");
const QString kListNotWritten = QStringLiteral("孩子名单 %1 写不进去：%2");
const QString kListReadOnly = QStringLiteral("孩子名单 %1 是只读的，程序不会改动它。");
const QString kListOthers = QStringLiteral("孩子名单 %1 是另一个用户的文件，程序不会改动它。");
const QString kListBusy = QStringLiteral("孩子名单 %1 正在被另一个程序修改，请稍后再试。");
const QString kNameEmpty = QStringLiteral("名字不能是空的。");
const QString kNameTooLong = QStringLiteral("名字最多 %1 个字。");
const QString kNameSlash = QStringLiteral("名字里不能有“/”。");
const QString kNameControl = QStringLiteral("名字里不能有控制字符。");
// Zero-width spaces, direction marks and the like: "小\u200b明" would look like "小明".
const QString kNameInvisible = QStringLiteral("名字里不能有看不见的字符或改变文字方向的字符。");
const QString kNameDots = QStringLiteral("名字不能是“.”或“..”。");
const QString kNameTaken = QStringLiteral("已经有一个叫“%1”的孩子了。");
const QString kNoSuchChild = QStringLiteral("名单里没有叫“%1”的孩子。");
const QString kNoSuchFolder = QStringLiteral("没有文件夹 %1。");
const QString kFolderNotMade = QStringLiteral("不能建立文件夹 %1。");

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString reasonOf(const QFileDevice& file) {
  return QString::fromStdString(reasonInChinese(file.errorString().toStdString()));
}

QString reasonOf(int err) { return QString::fromStdString(errnoReason(err)); }

[[noreturn]] void refuse(const QString& sentence) {
  throw ChildrenError(sentence.toUtf8().toStdString());
}

// The list as stored, with whatever keys a later version added kept as they were.
struct Stored {
  QJsonObject top;
  // Runs in step with `children`: entries[i] and children[i] are the same child, so an index from
  // findIndex() serves both. Changes are made here, as `children` is not written back.
  QJsonArray entries;
  std::vector<Child> children;
};

// "Tom" and "tom" are one name. Both sides should be normalized already, as only case is evened
// out here.
bool sameName(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Gives the list as it stands on disk or refuses it whole; no file at all is an empty list.
Stored readStored(const QString& file) {
  const QFileInfo info(file);
  // A link whose target is gone does not count as existing, but it is no missing list either: it
  // goes on to open() and is refused there as unreadable.
  if (!info.exists() && !info.isSymLink()) return {};
  if (info.isDir()) refuse(kListIsFolder.arg(shown(file)));
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) refuse(kListUnreadable.arg(shown(file), reasonOf(in)));
  const QByteArray bytes = in.readAll();
  // readAll() returns what it got before an error, so a failed read must be told apart from a
  // short file.
  if (in.error() != QFileDevice::NoError) refuse(kListUnreadable.arg(shown(file), reasonOf(in)));

  const QJsonDocument doc = QJsonDocument::fromJson(bytes);
  const QJsonObject top = doc.object();
  // Broken JSON gives a null document, which is not an object, so damaged text ends here too.
  if (!doc.isObject() || top.value(kFormatKey).toString() != kFormat)
    refuse(kListNotOurs.arg(shown(file)));
  if (top.value(kVersionKey).toInt(kVersion) > kVersion) refuse(kListNewer.arg(shown(file)));
  if (!top.value(kChildrenKey).isArray()) refuse(kListNotOurs.arg(shown(file)));

  Stored stored{top, top.value(kChildrenKey).toArray(), {}};
  // Said before any entry is looked at: a list this long is no family's, however it came to be.
  if (stored.entries.size() > ChildrenList::kMaxChildren)
    refuse(
        kListTooLong.arg(shown(file)).arg(stored.entries.size()).arg(ChildrenList::kMaxChildren));
  QSet<QString> taken;  // the names as sameName() compares them
  stored.children.reserve(static_cast<std::size_t>(stored.entries.size()));
  // One bad entry refuses the whole list; skipping it would put `entries` and `children` out of
  // step. An entry that is no object turns into an empty one and fails on its empty name.
  for (const QJsonValue& entry : stored.entries) {
    const QJsonObject child = entry.toObject();
    const QString name = child.value(kNameKey).toString();
    const QString folder = child.value(kFolderKey).toString();
    if (!ChildrenList::nameProblem(name).isEmpty() || name != ChildrenList::normalized(name) ||
        taken.contains(name.toCaseFolded()) || !QDir::isAbsolutePath(folder))
      refuse(kListNotOurs.arg(shown(file)));
    taken.insert(name.toCaseFolded());
    stored.children.push_back({name, folder});
  }
  return stored;
}

// The list's folder, made when missing. It is shared with the password's settings: its owner's
// alone, as they keep it.
void makeListFolder(const QString& file) {
  const QString folder = QFileInfo(file).absolutePath();
  // A folder that is already there keeps its permissions; only one made here is narrowed to its
  // owner.
  if (QFileInfo::exists(folder)) return;
  if (!makeFolders(folder)) refuse(kListNotWritten.arg(shown(file), kFolderNotMade.arg(folder)));
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The lock file lies in the list's folder, so that folder has to exist before the lock can be
// opened, even for the very first child.
QString lockFileOf(const QString& file) {
  makeListFolder(file);
  return file + kLockSuffix;
}

// The lock of one read-change-write of the list: two programs adding at once both get in.
class ListLock {
 public:
  // Either the lock is held when this returns or a ChildrenError is thrown, so code after a
  // ListLock needs no check of its own.
  explicit ListLock(const QString& file) : lock_(lockFileOf(file)) {
    if (lock_.error() == EWOULDBLOCK) refuse(kListBusy.arg(shown(file)));
    if (lock_.error() != 0) refuse(kListNotWritten.arg(shown(file), reasonOf(lock_.error())));
  }

 private:
  FileLock lock_;
};

// To be called with the ListLock held, on what was read under it. Only the three known keys of
// `top` are replaced; others go back as they were read.
void writeStored(const QString& file, Stored stored) {
  stored.top.insert(kFormatKey, kFormat);
  stored.top.insert(kVersionKey, kVersion);
  stored.top.insert(kChildrenKey, stored.entries);
  makeListFolder(file);
  // Judged by the mode bits and the owner: root could write either, and would leave a list its
  // user can no longer read.
  switch (replaceBar(file)) {
    case ReplaceBar::kReadOnly:
      refuse(kListReadOnly.arg(shown(file)));
    case ReplaceBar::kOthers:
      refuse(kListOthers.arg(shown(file)));
    case ReplaceBar::kNone:
      break;
  }
  // The names are the family's own: the file is its owner's alone.
  constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
  const int err = replaceFile(file, QJsonDocument(stored.top).toJson(QJsonDocument::Indented),
                              kOwnerOnly, S_IRWXU);
  if (err != 0) refuse(kListNotWritten.arg(shown(file), reasonOf(err)));
}

// Only the wanted name is normalized, because readStored() lets no other kind into the list.
// Returns -1 when no child has the name.
qsizetype findIndex(const std::vector<Child>& children, const QString& name) {
  const QString wanted = ChildrenList::normalized(name);
  for (std::size_t i = 0; i < children.size(); ++i)
    if (sameName(children[i].name, wanted)) return static_cast<qsizetype>(i);
  return -1;
}

// `except` is the position of the child being renamed: turning "tom" into "Tom" finds that same
// child, which is no clash. The default -1 excepts no one.
void refuseTakenName(const std::vector<Child>& children, const QString& name,
                     qsizetype except = -1) {
  const qsizetype at = findIndex(children, name);
  if (at >= 0 && at != except) refuse(kNameTaken.arg(children[static_cast<std::size_t>(at)].name));
}

void refuseBadName(const QString& name) {
  const QString problem = ChildrenList::nameProblem(name);
  if (!problem.isEmpty()) refuse(problem);
}

}  // namespace

ChildrenList::ChildrenList(QString file, QString home)
    : file_(std::move(file)), home_(home.isEmpty() ? QDir::homePath() : std::move(home)) {}

QString ChildrenList::defaultFile() {
  return QFileInfo(userSettings().fileName()).dir().filePath(kListName);
}

std::vector<Child> ChildrenList::children() const { return readStored(file_).children; }

// An unknown name gives nullopt, but a list that cannot be read still throws.
std::optional<Child> ChildrenList::find(const QString& name) const {
  const std::vector<Child> all = children();
  const qsizetype at = findIndex(all, name);
  if (at < 0) return std::nullopt;
  return all[static_cast<std::size_t>(at)];
}

Child ChildrenList::add(const QString& givenName, const QString& givenFolder) {
  const ListLock lock(file_);
  Stored stored = readStored(file_);
  const QString name = normalized(givenName);
  refuseBadName(name);
  refuseTakenName(stored.children, name);
  // A list of exactly kMaxChildren is readable but takes no more; one entry further and
  // readStored() would refuse the file.
  if (stored.children.size() >= static_cast<std::size_t>(kMaxChildren))
    refuse(kListFull.arg(kMaxChildren));

  const bool adopting = !givenFolder.isEmpty();
  // With home /home/a, the child 小明 gets /home/a/算灵宝/小明. The name becomes part of a path, so it
  // must have passed refuseBadName() first. A given folder is made absolute, as readStored()
  // accepts no relative one.
  const QString folder =
      QDir::cleanPath(adopting ? QFileInfo(givenFolder).absoluteFilePath()
                               : QDir(home_).filePath(kChildrenFolder + '/' + name));
  if (adopting && !QFileInfo(folder).isDir()) refuse(kNoSuchFolder.arg(shown(folder)));
  // Asked before anything is made, so a refused folder leaves nothing behind on disk.
  if (const QString problem = folderProblem(folder, stored.children, home_, file_);
      !problem.isEmpty())
    refuse(problem);
  // Made before the list is written, so no entry is stored for a folder that could not be made.
  if (!adopting && !makeFolders(folder)) refuse(kFolderNotMade.arg(shown(folder)));

  stored.entries.append(QJsonObject{{kNameKey, name}, {kFolderKey, folder}});
  writeStored(file_, std::move(stored));
  return {name, folder};
}

void ChildrenList::rename(const QString& name, const QString& givenNewName) {
  const ListLock lock(file_);
  Stored stored = readStored(file_);
  const qsizetype at = findIndex(stored.children, name);
  if (at < 0) refuse(kNoSuchChild.arg(normalized(name)));
  const QString newName = normalized(givenNewName);
  refuseBadName(newName);
  refuseTakenName(stored.children, newName, at);
  // The stored entry is edited rather than built anew, which keeps its folder and any keys this
  // version does not know. The folder is not renamed along with the child.
  QJsonObject entry = stored.entries.at(at).toObject();
  entry.insert(kNameKey, newName);
  stored.entries.replace(at, entry);
  writeStored(file_, std::move(stored));
}

// Only the entry goes; the child's folder and the records in it are not touched.
void ChildrenList::remove(const QString& name) {
  const ListLock lock(file_);
  Stored stored = readStored(file_);
  const qsizetype at = findIndex(stored.children, name);
  if (at < 0) refuse(kNoSuchChild.arg(normalized(name)));
  stored.entries.removeAt(at);
  writeStored(file_, std::move(stored));
}

// True when the home folder has a log and the list holds no child yet, which includes a list not
// made so far.
bool ChildrenList::offersHomeFolder() const {
  if (!QFileInfo::exists(logPathIn(home_))) return false;
  try {
    return children().empty();
  } catch (const ChildrenError&) {
    return false;  // a list we cannot read is not an empty one
  }
}

// The form names are stored and compared in. An "e" followed by a combining accent becomes the
// single letter "é", so both ways of typing it find the same child.
QString ChildrenList::normalized(const QString& name) {
  return name.trimmed().normalized(QString::NormalizationForm_C);
}

QString ChildrenList::nameProblem(const QString& given) {
  const QString name = normalized(given);
  if (name.isEmpty()) return kNameEmpty;
  // Counted in code points, not in QString's UTF-16 units: a rare character such as 𠮷 counts as
  // one, not two.
  if (name.toUcs4().size() > kMaxNameLength) return kNameTooLong.arg(kMaxNameLength);
  if (name.contains('/')) return kNameSlash;
  for (const char32_t c : name.toUcs4()) {
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Control || category == QChar::Separator_Line ||
        category == QChar::Separator_Paragraph)
      return kNameControl;
    if (category == QChar::Other_Format) return kNameInvisible;
  }
  // As a folder name "." would be 算灵宝 itself and ".." the home folder above it.
  if (name == QStringLiteral(".") || name == QStringLiteral("..")) return kNameDots;
  return {};
}
