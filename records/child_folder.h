// A child's folder as a place: which folders may hold a child's records, and whether the folder a
// child has is there now. A folder that is not there is said by name; nothing reads or writes
// another folder in its place.
#pragma once

#include <QString>
#include <vector>

#include "children_list.h"

// The path with every link resolved, also for a folder not made yet: the nearest folder that
// exists is resolved and the rest appended. Two children never share what this gives.
[[nodiscard]] QString resolvedFolder(const QString& path);

// Why `folder` cannot be a new child's, or empty when it can: a folder another child has, the
// root and the system's own trees (/etc, /usr, /proc, …), the folder of the children's list
// (`listFile`'s) or one inside it, and a folder that holds another child's folder. A folder
// inside another child's is allowed: the home folder adopted by the first child holds ~/算灵宝/.
[[nodiscard]] QString folderProblem(const QString& folder, const std::vector<Child>& others,
                                    const QString& home, const QString& listFile);

// The child's folder is missing: it is not a folder (deleted, renamed, on a drive not plugged
// in), or it is the folder `fstab` mounts a drive on while nothing is mounted there (`mounts`
// and the folder's device say which), the empty folder an unplugged drive leaves.
[[nodiscard]] bool folderMissing(const QString& folder,
                                 const QString& fstab = QStringLiteral("/etc/fstab"),
                                 const QString& mounts = QStringLiteral("/proc/self/mounts"));

// "小明的文件夹 … 不见了…": the one sentence wherever a missing folder stops a command.
[[nodiscard]] QString missingFolderText(const Child& child);
