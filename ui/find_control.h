// Lookup by name with letter case ignored: the rows and the limit fields are addressed by a
// prefix and a number ("edit" + 3 finds Edit3), as the window's handlers build them.
#pragma once

#include <QObject>
#include <QStringView>

// The first object below root, depth first in creation order, whose objectName equals name
// without regard to case; nullptr when there is none.
[[nodiscard]] QObject* findObject(const QObject* root, QStringView name);

template <typename T = QWidget>
[[nodiscard]] T* findControl(const QObject* root, QStringView name) {
  return qobject_cast<T*>(findObject(root, name));
}
