/*
 * Walks the object tree recursively, testing a child before its own descendants and later
 * siblings.
 */
#include "find_control.h"

QObject* findObject(const QObject* root, QStringView name) {
  for (QObject* child : root->children()) {
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
    if (QObject* found = findObject(child, name)) return found;
  }
  return nullptr;
}
