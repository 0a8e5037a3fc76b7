/*
 * Decides whether a folder may hold a child's records and whether a folder already chosen has gone
 * away. Both questions compare paths textually, so paths first go through resolvedFolder or
 * canonicalFilePath, which make two spellings of one place equal. folderProblem returns the first
 * objection as a Chinese sentence, or an empty string when there is none. folderMissing also
 * weighs two mount tables against the device numbers on disk, since an unmounted drive can leave
 * an ordinary empty folder behind.
 */
#include "child_folder.h"

#include <mntent.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <array>
#include <memory>

namespace {

const QString kFolderShared =
    QStringLiteral("文件夹 %1 已经是“%2”的了，两个孩子不能共用一个文件夹。");
const QString kSystemFolder =
    QStringLiteral("文件夹 %1 是系统自己的文件夹，不能放孩子的练习记录，请选一个自己的文件夹。");
const QString kListFolder = QStringLiteral(
    "文件夹 %1 放着算灵宝自己的设置和孩子名单，不能放孩子的练习记录，请选一个别的文件夹。");
// %1: the refused folder, %2: the other child, %3: that child's folder.
const QString kHoldsAnother =
    QStringLiteral("文件夹 %1 里面有“%2”的文件夹 %3，不能再给另一个孩子用，请选一个别的文件夹。");
// %1: the child, %2: the folder.
const QString kMissing = QStringLiteral(
    "%1的文件夹 %2 "
    "不见了：也许删掉了、改了名，或者它所在的盘没有接上。程序不会用别的文件夹代替它。");

// The system's own trees: the folder and everything inside it. /tmp, /mnt, /media and /srv are
// places people put their own files, and the home folder is the user's wherever it is.
const std::array<QString, 17> kSystemTrees = {
    QStringLiteral("/bin"),   QStringLiteral("/boot"),   QStringLiteral("/dev"),
    QStringLiteral("/etc"),   QStringLiteral("/lib"),    QStringLiteral("/lib32"),
    QStringLiteral("/lib64"), QStringLiteral("/libx32"), QStringLiteral("/lost+found"),
    QStringLiteral("/opt"),   QStringLiteral("/proc"),   QStringLiteral("/run"),
    QStringLiteral("/sbin"),  QStringLiteral("/snap"),   QStringLiteral("/sys"),
    QStringLiteral("/usr"),   QStringLiteral("/var")};
// Folders that hold other people's folders: refused themselves, what is inside them is not.
const std::array<QString, 3> kSystemHolders = {QStringLiteral("/"), QStringLiteral("/home"),
                                               QStringLiteral("/media")};
// Where a desktop mounts a drive inside /run: /run/media/<user>/<drive>.
const QString kRunMedia = QStringLiteral("/run/media/");

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Counts the folder itself as inside. The added slash keeps /usr2 out of /usr; the root already
// ends in one, and a second would match nothing.
bool inside(const QString& path, const QString& folder) {
  return path == folder || path.startsWith(folder == QStringLiteral("/") ? folder : folder + '/');
}

bool systemFolder(const QString& folder, const QString& home) {
  if (std::find(kSystemHolders.begin(), kSystemHolders.end(), folder) != kSystemHolders.end())
    return true;
  // Must come before the trees, so that a home under /var is still accepted. A home of "/" is
  // skipped, or it would let every system tree through.
  if (home != QStringLiteral("/") && inside(folder, home)) return false;
  // /run/media/ana/usb leaves "ana/usb" and is accepted; /run/media/ana leaves "ana" and falls to
  // the /run tree below.
  if (folder.startsWith(kRunMedia) && folder.mid(kRunMedia.size()).contains('/')) return false;
  return std::any_of(kSystemTrees.begin(), kSystemTrees.end(),
                     [&](const QString& tree) { return inside(folder, tree); });
}

// Whether a mount table (fstab's format) names `folder` as where something is mounted.
bool mountTableNames(const QString& table, const QString& folder) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(
      setmntent(QFile::encodeName(table).constData(), "r"), endmntent);
  // A table that cannot be opened names nothing.
  if (!file) return false;
  mntent entry{};
  std::array<char, 4096> buffer{};
  while (getmntent_r(file.get(), &entry, buffer.data(), static_cast<int>(buffer.size()))) {
    const QString dir = QFile::decodeName(entry.mnt_dir);
    if (!dir.startsWith('/')) continue;  // swap's "none"
    // The table may spell the mount point through a symlink, while `folder` comes in canonical.
    if (resolvedFolder(dir) == folder) return true;
  }
  return false;
}

// A device of its own under the folder: something is mounted there now.
bool ownDevice(const QString& folder) {
  struct stat mine {};
  struct stat above {};
  if (stat(QFile::encodeName(folder).constData(), &mine) != 0) return false;
  const QString parent = QFileInfo(folder).path();
  if (stat(QFile::encodeName(parent).constData(), &above) != 0) return false;
  return mine.st_dev != above.st_dev;
}

}  // namespace

QString resolvedFolder(const QString& path) {
  QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QStringList rest;
  // canonicalFilePath is empty for a path that does not exist, so climb to the nearest existing
  // ancestor, resolve that, and put the missing names back. With /home/ana/link pointing to /data,
  // /home/ana/link/new/kid becomes /data/new/kid.
  while (!QFileInfo::exists(existing)) {
    const QFileInfo info(existing);
    if (info.path() == existing) break;
    rest.prepend(info.fileName());
    existing = info.path();
  }
  QString canonical = QFileInfo(existing).canonicalFilePath();
  if (canonical.isEmpty()) canonical = existing;
  for (const QString& part : rest) canonical = QDir(canonical).filePath(part);
  return canonical;
}

QString folderProblem(const QString& folder, const std::vector<Child>& others, const QString& home,
                      const QString& listFile) {
  const QString mine = resolvedFolder(folder);
  for (const Child& other : others)
    if (resolvedFolder(other.folder) == mine) return kFolderShared.arg(shown(folder), other.name);
  if (systemFolder(mine, resolvedFolder(home))) return kSystemFolder.arg(shown(folder));
  if (inside(mine, resolvedFolder(QFileInfo(listFile).absolutePath())))
    return kListFolder.arg(shown(folder));
  // Arguments the other way round: this refuses a parent, such as /data/kids when another child
  // has /data/kids/an. Equal folders have already returned above.
  for (const Child& other : others)
    if (inside(resolvedFolder(other.folder), mine))
      return kHoldsAnother.arg(shown(folder), other.name, shown(other.folder));
  return {};
}

bool folderMissing(const QString& folder, const QString& fstab, const QString& mounts) {
  const QFileInfo info(folder);
  if (!info.isDir()) return true;
  const QString canonical = info.canonicalFilePath();
  // The folder exists, but fstab expects a drive there, the current mounts lack it and its device
  // is its parent's: only the bare mount point is left.
  return mountTableNames(fstab, canonical) && !mountTableNames(mounts, canonical) &&
         !ownDevice(canonical);
}

QString missingFolderText(const Child& child) {
  return kMissing.arg(child.name, shown(child.folder));
}
