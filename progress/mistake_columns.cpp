/*
 * Formats days, boxes and typed answers as the text shown in the mistake book's cells.
 */
#include "mistake_columns.h"

#include <QStringList>
#include <chrono>

namespace {

const QString kEmptyTyped = QStringLiteral("（空）");
const QString kTypedSeparator = QStringLiteral("、");
const QString kBoxText = QStringLiteral("第 %1 轮，共 %2 轮");
const QString kShownDay = QStringLiteral("%1年%2月%3日");

}  // namespace

// Month and day are padded to two digits, as in 2027-01-05, so these texts sort by date for
// four-digit years.
QString dayText(LocalDay day) {
  const std::chrono::year_month_day d{day};
  return QStringLiteral("%1-%2-%3")
      .arg(static_cast<int>(d.year()))
      .arg(static_cast<unsigned>(d.month()), 2, 10, QLatin1Char('0'))
      .arg(static_cast<unsigned>(d.day()), 2, 10, QLatin1Char('0'));
}

QString shownDayText(LocalDay day) {
  const std::chrono::year_month_day d{day};
  return kShownDay.arg(static_cast<int>(d.year()))
      .arg(static_cast<unsigned>(d.month()))
      .arg(static_cast<unsigned>(d.day()));
}

QString lastTypedText(const MistakeItem& item) {
  QStringList typed;
  for (const std::string& t : item.lastTyped)
    typed << (t.empty() ? kEmptyTyped : QString::fromStdString(t));
  return typed.join(kTypedSeparator);
}

QString boxText(int box) { return kBoxText.arg(box).arg(kLastBox); }
