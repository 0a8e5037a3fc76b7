/*
 * Gives screen readers the accessible name and current choice of lists that cannot be edited,
 * through a factory Qt asks when it needs a reader for an object; nullptr leaves the object to
 * Qt's other readers.
 */
#include "list_reader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

class NamedListReader : public QAccessibleWidget {
 public:
  explicit NamedListReader(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return list()->accessibleName();
    if (t == QAccessible::Value) return list()->currentText();
    return QAccessibleWidget::text(t);
  }

  // The list opens as Qt's own reader opens it.
  [[nodiscard]] QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction())
      list()->showPopup();
    else
      QAccessibleWidget::doAction(action);
  }

 private:
  [[nodiscard]] QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* namedLists(const QString& className, QObject* object) {
  if (className != QLatin1String("QComboBox")) return nullptr;
  auto* list = qobject_cast<QComboBox*>(object);
  // The name is checked only when Qt first asks for the reader, which it then caches, so it has to
  // be set before that.
  if (list == nullptr || list->isEditable() || list->accessibleName().isEmpty()) return nullptr;
  return new NamedListReader(list);
}

}  // namespace

void readListsByTheirNames() {
  // The static's initialiser runs once, so further calls install nothing more.
  static const bool installed = [] {
    QAccessible::installFactory(namedLists);
    return true;
  }();
  (void)installed;
}
