#include "spoken_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <utility>

namespace {

const QString kRuleName = QStringLiteral("spokenText");

// The rule lives with its label, as a child, so it goes when the label goes.
class SpokenRule : public QObject {
 public:
  SpokenRule(SpokenText spoken, QObject* label) : QObject(label), spoken(std::move(spoken)) {
    setObjectName(kRuleName);
  }
  const SpokenText spoken;
};

const SpokenRule* ruleOf(const QObject* label) {
  return dynamic_cast<const SpokenRule*>(
      label->findChild<QObject*>(kRuleName, Qt::FindDirectChildrenOnly));
}

class SpokenLabel : public QAccessibleWidget {
 public:
  explicit SpokenLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const auto* label = static_cast<const QLabel*>(widget());
    if (t == QAccessible::Name && label->accessibleName().isEmpty()) {
      if (const SpokenRule* rule = ruleOf(label)) return rule->spoken(label->text());
      return label->text();
    }
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* spokenLabels(const QString& className, QObject* object) {
  if (className != QLatin1String("QLabel") || ruleOf(object) == nullptr) return nullptr;
  return new SpokenLabel(static_cast<QLabel*>(object));
}

}  // namespace

void speakAs(QLabel* label, SpokenText spoken) {
  static const bool installed = [] {
    QAccessible::installFactory(spokenLabels);
    return true;
  }();
  (void)installed;
  new SpokenRule(std::move(spoken), label);
  // A label announces its text as it gets it, and Qt keeps the reader it made for it then:
  // that one knows no rule, so the next one asked for is made with it.
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label);
  if (reader != nullptr && dynamic_cast<SpokenLabel*>(reader) == nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(reader));
}
