/*
 * Shows the family as a table, one row per child, and turns each child's figures into that row's
 * texts. showFamily lays out the rows and remembers the children; showFigures then rewrites one
 * row as its count arrives, so it has to come after showFamily. The free functions only build
 * strings, while shownRow_ steers the selection and the rename and remove buttons. Clicks and
 * button presses leave as signals: the view never changes the list itself.
 */
#include "family_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "paper_texts.h"

namespace {

// In the order of FamilyColumn, one title for each column; familyRowTexts gives its texts in this
// order too.
const QString kColumns[] = {QStringLiteral("孩子"),           QStringLiteral("最近一张"),
                            QStringLiteral("最近 7 天"),      QStringLiteral("今天要复习"),
                            QStringLiteral("最近 30 天学会"), QStringLiteral("每日任务")};
const QString kWeek = QStringLiteral("%1 张，平均 %2");
// Used here only to measure the column: the text shown comes ready-made in lastPaper, so both have
// to keep the same form.
const QString kLastPaper = QStringLiteral("%1 · 成绩 %2");  // as the figures write it
const QString kWeekNoneHandedIn = QStringLiteral("没有交卷");
const QString kWeekUnfinished = QStringLiteral("，另有 %1 张未交卷");
const QString kWeekEmpty = QStringLiteral("没有做题");
const QString kNoPaper = QStringLiteral("还没有试卷");
const QString kNoneHandedIn = QStringLiteral("还没有交过卷");
const QString kCounting = QStringLiteral("正在统计…");
const QString kDue = QStringLiteral("%1 道错题");
const QString kNothingDue = QStringLiteral("没有");
const QString kLearned = QStringLiteral("%1 道");
const QString kAdd = QStringLiteral("添加孩子…");
const QString kRename = QStringLiteral("改名…");
const QString kRemove = QStringLiteral("从列表里去掉…");
const QString kHint = QStringLiteral("点一行就打开那个孩子的成绩；改名和去掉对上面选着的孩子。");
const QString kTableName = QStringLiteral("全家的孩子");
const QString kStripLegend =
    QStringLiteral("每日任务：● 完成，◐ 做了一部分，○ 没做，· 那天没有任务；最右边是今天。");
// The day's task, a mark a day and the month's count.
const QString kNoTask = QStringLiteral("没有每日任务");
const QString kDayMarks[] = {QStringLiteral("·"), QStringLiteral("○"), QStringLiteral("◐"),
                             QStringLiteral("●")};  // by DayState
const QString kMonthDone = QStringLiteral(" 本月 %1 天");
const QString kSpokenDays = QStringLiteral("最近 7 天：%1；本月完成 %2 天");
// Indexed by DayState like kDayMarks, with no bounds check: a new state needs an entry in both
// arrays, at its own value.
const QString kSpokenDay[] = {QStringLiteral("无任务"), QStringLiteral("没做"),
                              QStringLiteral("做了一部分"), QStringLiteral("完成")};
const QString kSpokenJoin = QStringLiteral("，");

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}

}  // namespace

QString taskStrip(const FamilyFigures& f) {
  if (!f.hasTask) return kNoTask;
  QString strip;
  for (DayState day : f.lastDays) strip += kDayMarks[static_cast<int>(day)];
  return strip + kMonthDone.arg(f.daysDoneThisMonth);
}

QString spokenTaskStrip(const FamilyFigures& f) {
  if (!f.hasTask) return kNoTask;
  QStringList days;
  for (DayState day : f.lastDays) days << kSpokenDay[static_cast<int>(day)];
  // The joined words go in first, then the number fills %2; a day's word must hold no %1 or %2 of
  // its own, or the second arg would fill that.
  return kSpokenDays.arg(days.join(kSpokenJoin)).arg(f.daysDoneThisMonth);
}

QStringList familyRowTexts(const Child& child, const std::optional<FamilyFigures>& figures) {
  if (!figures) return {child.name, kCounting, QString(), QString(), QString(), QString()};
  const FamilyFigures& f = *figures;
  // Only papers handed in are counted and averaged; those left unfinished are said apart.
  QString week = kWeekEmpty;
  // Without a mean and with 2 papers unfinished the cell reads 没有交卷，另有 2 张未交卷; with a mean, the
  // count and mean stand in front and the same ending follows. With neither, 没有做题 stays.
  if (f.meanScoreThisWeek)
    week = kWeek.arg(f.papersThisWeek).arg(scoreText(*f.meanScoreThisWeek));
  else if (f.unfinishedThisWeek > 0)
    week = kWeekNoneHandedIn;
  if (f.unfinishedThisWeek > 0) week += kWeekUnfinished.arg(f.unfinishedThisWeek);
  QString last = f.lastPaper;
  if (last.isEmpty()) last = f.anyPaper ? kNoneHandedIn : kNoPaper;
  // A problem takes the last paper's place even when there is one; the other cells still show what
  // the figures hold.
  if (!f.problem.isEmpty()) last = f.problem;
  return {child.name,
          last,
          week,
          f.mistakesDue > 0 ? kDue.arg(f.mistakesDue) : kNothingDue,
          kLearned.arg(f.learnedThisMonth),
          taskStrip(f)};
}

FamilyView::FamilyView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("familyTab"));
  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("familyProblem"));
  problem_->setWordWrap(true);
  problem_->hide();
  table_ = new QTableWidget(0, kFamilyColumnCount, this);
  table_->setObjectName(QStringLiteral("familyTable"));
  table_->setAccessibleName(kTableName);
  QStringList titles;
  for (const QString& t : kColumns) titles << t;
  table_->setHorizontalHeaderLabels(titles);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(kChildColumn, 120);
  // Wide enough for the longest the week says: a busy week with papers left unfinished.
  const QString longestWeek = kWeek.arg(99).arg(QStringLiteral("99.99")) + kWeekUnfinished.arg(99);
  table_->setColumnWidth(kWeekColumn,
                         std::max(160, table_->fontMetrics().horizontalAdvance(longestWeek) + 16));
  table_->setColumnWidth(kDueColumn, 100);
  // Room for the strip and its month on a laptop's screen: the last paper as wide as its longest.
  const QFontMetrics metrics = table_->fontMetrics();
  const QString longestLast = kLastPaper.arg(QStringLiteral("2024年12月28日 14:05:09"), "100");
  table_->setColumnWidth(kLastPaperColumn,
                         std::max(200, metrics.horizontalAdvance(longestLast) + 16));
  QString longestStrip;
  for (int d = 0; d < 7; ++d) longestStrip += kDayMarks[3];
  table_->setColumnWidth(kTaskColumn,
                         metrics.horizontalAdvance(longestStrip + kMonthDone.arg(31)) + 16);
  add_ = makeButton(this, QStringLiteral("addChildButton"), kAdd);
  rename_ = makeButton(this, QStringLiteral("renameChildButton"), kRename);
  remove_ = makeButton(this, QStringLiteral("removeChildButton"), kRemove);
  auto* hint = new QLabel(kHint + u'\n' + kStripLegend, this);
  hint->setWordWrap(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(rename_);
  buttons->addWidget(remove_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(problem_);
  layout->addWidget(table_, 1);
  layout->addWidget(hint);
  layout->addLayout(buttons);

  connect(table_, &QTableWidget::cellClicked, this, [this](int row) { emit rowChosen(row); });
  // The keyboard can activate a row without a click; a double click can give both signals, so
  // rowChosen may arrive more than once for one row.
  connect(table_, &QTableWidget::cellActivated, this, [this](int row) { emit rowChosen(row); });
  // The selected row is always the child shown: a click beside the rows does not clear it.
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
    // selectRow raises this signal again, but by then a row is selected, so it ends there. With no
    // child shown, an empty selection is left alone.
    if (shownRow_ >= 0 && table_->selectedItems().isEmpty()) table_->selectRow(shownRow_);
  });
  connect(add_, &QPushButton::clicked, this, &FamilyView::addRequested);
  connect(rename_, &QPushButton::clicked, this, &FamilyView::renameRequested);
  connect(remove_, &QPushButton::clicked, this, &FamilyView::removeRequested);
  showChild(-1);
}

// figures needs an entry for each child, even an empty one, since both are read with the same
// index. setItem deletes the cell it replaces, so no item pointer may be kept across this call.
void FamilyView::showFamily(const std::vector<Child>& children,
                            const std::vector<std::optional<FamilyFigures>>& figures) {
  problem_->hide();
  add_->setEnabled(true);
  children_ = children;
  table_->setRowCount(static_cast<int>(children.size()));
  for (std::size_t i = 0; i < children.size(); ++i) {
    const QStringList texts = familyRowTexts(children[i], figures[i]);
    for (int c = 0; c < kFamilyColumnCount; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      item->setToolTip(texts[c]);  // a long folder name is cut in its cell
      table_->setItem(static_cast<int>(i), c, item);
    }
    // After the loop, because it replaces the tool tip the loop gave the strip's cell.
    if (figures[i]) sayStripInWords(static_cast<int>(i), *figures[i]);
  }
  // Only the row number is kept, not the child: if the children moved, the caller has to name the
  // new row with showChild.
  showChild(shownRow_);
}

void FamilyView::showFigures(int row, const FamilyFigures& figures) {
  // Figures for a row no longer listed are dropped, as after showProblem. For the others item() is
  // not null, since showFamily filled every cell.
  if (row < 0 || static_cast<std::size_t>(row) >= children_.size()) return;
  const QStringList texts = familyRowTexts(children_[static_cast<std::size_t>(row)], figures);
  for (int c = 0; c < kFamilyColumnCount; ++c) {
    table_->item(row, c)->setText(texts[c]);
    table_->item(row, c)->setToolTip(texts[c]);
  }
  sayStripInWords(row, figures);
}

// The marks mean nothing read aloud: the strip's cell says its days in words.
void FamilyView::sayStripInWords(int row, const FamilyFigures& figures) {
  QTableWidgetItem* strip = table_->item(row, kTaskColumn);
  const QString words = spokenTaskStrip(figures);
  strip->setToolTip(words);
  // Without this role a screen reader would be given the cell's text, the marks themselves.
  strip->setData(Qt::AccessibleTextRole, words);
}

void FamilyView::showProblem(const QString& problem) {
  problem_->setText(problem);
  problem_->show();
  // With no children left, showFigures ignores counts still arriving; showFamily brings the rows
  // and the add button back.
  children_.clear();
  table_->setRowCount(0);
  add_->setEnabled(false);
  showChild(-1);
}

void FamilyView::showChild(int row) {
  // Set before the selection changes: clearSelection raises itemSelectionChanged, whose handler
  // would select the old row again if shownRow_ still held it. With 3 rows, 2 is kept and 3
  // becomes -1.
  shownRow_ = row < table_->rowCount() ? row : -1;
  rename_->setEnabled(shownRow_ >= 0);
  remove_->setEnabled(shownRow_ >= 0);
  if (shownRow_ >= 0)
    table_->selectRow(shownRow_);
  else
    table_->clearSelection();
}

// Qt also sends this when a minimised window is restored, so shown can come without the tab being
// picked anew.
void FamilyView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  emit shown();
}
