/*
 * Draws the fact tables as one tab of coloured grids and words each cell for the eye, the pointer
 * and the screen reader. The constructor builds the widgets once, with a label, a grid and a box
 * per operation, all indexed by the number of its FactOperation. From then on showFacts is the way
 * in: it stores which operations are practised, sizes the grids, lets showOperations place the
 * boxes, then fills figures and cells from the map. The map itself is not kept, so the switch only
 * rearranges boxes that are already filled.
 */
#include "fact_map_tab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "generator.h"
#include "layout_texts.h"
#include "log_format.h"
#include "question_eval.h"

namespace {

// How to read each table: the forward fact, with a subtraction or division in the cell of the
// sum or product it undoes.
const QString kGridCaptions[] = {
    QStringLiteral("加法：行 ＋ 列 ＝ 格里的数"), QStringLiteral("减法：格里的数 － 列 ＝ 行"),
    QStringLiteral("乘法：行 × 列 ＝ 格里的数"), QStringLiteral("除法：格里的数 ÷ 列 ＝ 行")};
// Filled by chained arg calls, each taking the lowest marker left. The bare % after %4 has no
// digit behind it, so it stays as the percent sign.
const QString kFigures = QStringLiteral("%1：最近 %2 天 %3 题，正确 %4%，每题中位 %5 秒");
const QString kFiguresUntimed = QStringLiteral("%1：最近 %2 天 %3 题，正确 %4%");
const QString kNoFigures = QStringLiteral("%1：最近 %2 天没有做过");
const QString kNotSeen = QStringLiteral("没做过");
const QString kWrongRecently = QStringLiteral("最近做错");
const QString kRightSlow = QStringLiteral("做对，但慢于 3 秒");
const QString kRightFast = QStringLiteral("3 秒内做对");
const QString kCounts = QStringLiteral("共做 %1 次，对 %2 次");
const QString kAttempt = QStringLiteral("%1  写了 %2  %3");
const QString kAttemptEmpty = QStringLiteral("%1  没写  ×");
const QString kSeconds = QStringLiteral("  %1 秒");
const QString kNoDivisor = QStringLiteral("除数不能是 0");
const QString kEquals = QString::fromUtf8(kQuestionEnd);
// The key's line on when a cell turns green, as stateOf in practice/fact_map decides it.
const QString kGreenRule = QStringLiteral(
    "最近三次都做对、用时（中间那次）在 3 秒以内，格子就变绿；没做满三次的看做过的几次；"
    "没有计时的（每张试卷的第一题）只看对错。");
// How the questions of the other forms count, as buildFactMap counts them.
const QString kFormsRule = QStringLiteral(
    "一步的填空题算在它考的那一格：□＋5＝12 算 12－5。比大小、有余数的除法、带括号的题"
    "和几步的填空题不算进任何一格。");
const QString kShowAll = QStringLiteral("显示全部运算");
const QString kGridName = QStringLiteral("%1熟练度表");
// What a screen reader says of a cell: the fact, its state, its last answers.
const QString kCellName = QStringLiteral("%1，%2");
const QString kLastAnswers = QStringLiteral("，最近写了 %1");
const QString kEmptyAnswer = QStringLiteral("（空）");
// Pixels. sizeGrid computes a table's fixed size from these two, so the header sections must have
// exactly this size: ten columns take 10 × 30 = 300, plus the row header and the frame.
constexpr int kCellWidth = 30;
constexpr int kCellHeight = 21;

// What the cell shows: the sum or product the row and column make.
QString cellText(FactOperation op, int row, int column) {
  // An inverse operation shares the numbers of the one it undoes: row 8, column 5 shows 13 for
  // both 8＋5 and 13－5.
  const bool adds = op == FactOperation::kAdd || op == FactOperation::kSubtract;
  return QString::number(adds ? row + column : row * column);
}

QString stateText(FactState state) {
  switch (state) {
    case FactState::kNotSeen:
      return kNotSeen;
    case FactState::kWrongRecently:
      return kWrongRecently;
    case FactState::kRightSlow:
      return kRightSlow;
    case FactState::kRightFast:
      return kRightFast;
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler that checks
  // enum switches can point out a state added later.
  return {};
}

// "7×8＝56，最近做错，最近写了 54 ×、56 √"
QString cellName(FactOperation op, int row, int column, const FactCell& cell) {
  QString name = kCellName.arg(FactMapTab::factText(op, row, column), stateText(cell.state));
  QStringList typed;
  // Reads from the front of the history, so 最近写了 is true only while the newest answers come first
  // there. The hover text lists the whole history; here it is cut short because it is read aloud.
  for (std::size_t i = 0; i < std::min(cell.history.size(), kRecentAnswers); ++i) {
    const FactAttempt& a = cell.history[i];
    // An empty answer is spoken as （空）; otherwise only the mark would be heard.
    typed << (a.typed.empty() ? kEmptyAnswer : QString::fromStdString(a.typed)) + u' ' +
                 (a.right ? kRightMark : kWrongMark);
  }
  if (!typed.isEmpty()) name += kLastAnswers.arg(typed.join(QStringLiteral("、")));
  return name;
}

// The moment as the log's date line writes it, the style of every tab of the book.
QString whenText(std::int64_t ms) {
  const std::chrono::system_clock::time_point when{std::chrono::milliseconds(ms)};
  return QString::fromStdString(formatLogDate(when));
}

QLabel* legendSwatch(QWidget* parent, FactState state, const QString& text) {
  auto* label = new QLabel(text, parent);
  const QColor colour = FactMapTab::stateColour(state);
  // An invalid colour means the table's own background, so that swatch gets a border instead. Its
  // 1px border and 1px 5px padding add up to the 2px 6px of the coloured ones, which keeps the
  // legend even.
  label->setStyleSheet(
      colour.isValid()
          ? QStringLiteral("background:%1; color:black; padding:2px 6px;").arg(colour.name())
          : QStringLiteral("border:1px solid gray; padding:1px 5px;"));
  return label;
}

}  // namespace

// Subtraction and division are built backwards from the answer: row 7, column 8 under kDivide
// gives 56÷8＝7. Column 0 has no meaning there, as it would read 0÷0＝7, so showFacts never asks for
// it.
QString FactMapTab::factText(FactOperation op, int row, int column) {
  const QString r = QString::number(row), c = QString::number(column);
  switch (op) {
    case FactOperation::kAdd:
      return r + QString::fromStdString(kPlus) + c + kEquals + QString::number(row + column);
    case FactOperation::kSubtract:
      return QString::number(row + column) + QString::fromStdString(kMinus) + c + kEquals + r;
    case FactOperation::kMultiply:
      return r + QString::fromStdString(kTimes) + c + kEquals + QString::number(row * column);
    case FactOperation::kDivide:
      return QString::number(row * column) + QString::fromStdString(kDivide) + c + kEquals + r;
  }
  return {};
}

// Callers must test isValid before painting: kNotSeen returns an invalid colour, not white, so
// that unseen cells follow the light or dark theme.
QColor FactMapTab::stateColour(FactState state) {
  switch (state) {
    case FactState::kNotSeen:
      return {};  // the table's own background
    case FactState::kWrongRecently:
      return QColor(0xf2, 0x8b, 0x82);
    case FactState::kRightSlow:
      return QColor(0xfd, 0xd6, 0x63);
    case FactState::kRightFast:
      return QColor(0x81, 0xc9, 0x95);
  }
  return {};
}

QString FactMapTab::cellToolTip(FactOperation op, int row, int column, const FactCell& cell) {
  QStringList lines{FactMapTab::factText(op, row, column)};
  switch (cell.state) {
    case FactState::kNotSeen:
      lines << kNotSeen;
      // Leaves before the counts and the history, which would only say 0 times.
      return lines.join('\n');
    case FactState::kWrongRecently:
      lines << kWrongRecently;
      break;
    case FactState::kRightSlow:
      lines << kRightSlow;
      break;
    case FactState::kRightFast:
      lines << kRightFast;
      break;
  }
  lines << kCounts.arg(cell.answers).arg(cell.right);
  for (const FactAttempt& a : cell.history) {
    // An empty answer takes its own wording with a fixed ×, without looking at right. The other
    // form fills its three markers in one arg call, so a % in what the child typed is not taken
    // for a marker.
    QString line = a.typed.empty()
                       ? kAttemptEmpty.arg(whenText(a.handedInAtMs))
                       : kAttempt.arg(whenText(a.handedInAtMs), QString::fromStdString(a.typed),
                                      a.right ? kRightMark : kWrongMark);
    // Answers without a time get no seconds at all rather than 0.0; a time of 2.44 reads 2.4 秒.
    if (a.seconds) line += kSeconds.arg(*a.seconds, 0, 'f', 1);
    lines << line;
  }
  return lines.join('\n');
}

QString FactMapTab::figuresText(FactOperation op, const OperationFigures& f) {
  // The names are indexed by the enum's number, so both must keep the same order.
  const QString& name = kOperationNames[static_cast<int>(op)];
  // Must come before the share is used: with no answers there is nothing to take a share of.
  if (f.answers == 0) return kNoFigures.arg(name).arg(kFiguresDays);
  // Rounded to the nearest whole percent: a share of 0.917 shows as 92.
  const int percent = qRound(f.shareRight() * 100);
  if (!f.medianSeconds)
    return kFiguresUntimed.arg(name).arg(kFiguresDays).arg(f.answers).arg(percent);
  return kFigures.arg(name)
      .arg(kFiguresDays)
      .arg(f.answers)
      .arg(percent)
      .arg(*f.medianSeconds, 0, 'f', 1);
}

FactMapTab::FactMapTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("factMapTab"));
  // The tables take more room than a small screen has: they scroll.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("factMapScroll"));
  // Lets the body widen with the tab; it still scrolls once the tables need more than the view.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  auto* body = new QWidget(scroll);
  scroll->setWidget(body);
  auto* layout = new QVBoxLayout(body);

  auto* figures = new QGridLayout;
  for (std::size_t op = 0; op < kFactOperations; ++op) {
    figures_[op] = new QLabel(body);
    figures_[op]->setObjectName(QStringLiteral("figures%1").arg(op));
    // Two to a line: operations 0 and 1 on the first, 2 and 3 on the second. These labels stay
    // visible for all operations, whatever the switch says.
    figures->addWidget(figures_[op], static_cast<int>(op / 2), static_cast<int>(op % 2));
  }
  layout->addLayout(figures);

  auto* legend = new QHBoxLayout;
  showAll_ = new QCheckBox(kShowAll, body);
  showAll_->setObjectName(QStringLiteral("showAllOperations"));
  legend->addWidget(showAll_);
  legend->addSpacing(12);
  legend->addWidget(legendSwatch(body, FactState::kNotSeen, kNotSeen));
  legend->addWidget(legendSwatch(body, FactState::kWrongRecently, kWrongRecently));
  legend->addWidget(legendSwatch(body, FactState::kRightSlow, kRightSlow));
  legend->addWidget(legendSwatch(body, FactState::kRightFast, kRightFast));
  legend->addStretch(1);
  layout->addLayout(legend);
  auto* rule = new QLabel(kGreenRule + u'\n' + kFormsRule, body);
  rule->setObjectName(QStringLiteral("factMapRule"));
  rule->setWordWrap(true);
  layout->addWidget(rule);

  auto* grids = new QGridLayout;
  gridLayout_ = grids;
  for (std::size_t op = 0; op < kFactOperations; ++op) {
    auto* grid = new QTableWidget(body);
    grid->setObjectName(QStringLiteral("factGrid%1").arg(op));
    grid->setAccessibleName(kGridName.arg(kOperationNames[op]));
    // The grids are only looked at: a selection would paint over the state colours, and without
    // focus the Tab key passes them by.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    // Sections that could be dragged or stretched would no longer match the fixed size sizeGrid
    // gives the table.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The minimum is lowered as well, since the style's own could be larger than the cell and make
    // the sections wider than counted.
    grid->horizontalHeader()->setMinimumSectionSize(kCellWidth);
    grid->horizontalHeader()->setDefaultSectionSize(kCellWidth);
    grid->verticalHeader()->setMinimumSectionSize(kCellHeight);
    grid->verticalHeader()->setDefaultSectionSize(kCellHeight);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grids_[op] = grid;

    // Caption and grid share a box, so hiding or moving an operation takes a single call.
    auto* box = new QWidget(body);
    box->setObjectName(QStringLiteral("factBox%1").arg(op));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(new QLabel(kGridCaptions[op], box));
    boxLayout->addWidget(grid);
    // Keeps a short table at the top of its box when the one beside it is taller.
    boxLayout->addStretch(1);
    boxes_[op] = box;
    grids->addWidget(box, static_cast<int>(op / 2), static_cast<int>(op % 2));
  }
  layout->addLayout(grids, 1);
  connect(showAll_, &QCheckBox::toggled, this, [this] { showOperations(); });
  // Has to be last, as it uses the labels, grids, boxes, switch and layout made above. With it the
  // tab has complete tables before any log is read.
  showFacts(buildFactMap({}, std::chrono::system_clock::now()));
}

void FactMapTab::sizeGrid(std::size_t op, int size) {
  QTableWidget* grid = grids_[op];
  // The numbers in the cells depend only on operation and size, so the same size keeps its items
  // and showFacts just repaints them. A new size rebuilds the grid.
  if (grid->rowCount() == size) return;
  const auto operation = static_cast<FactOperation>(op);
  grid->clear();
  grid->setRowCount(size);
  grid->setColumnCount(size);
  QStringList numbers;
  for (int i = 0; i < size; ++i) numbers << QString::number(i);
  grid->setHorizontalHeaderLabels(numbers);
  grid->setVerticalHeaderLabels(numbers);
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c) {
      auto* item = new QTableWidgetItem(cellText(operation, r, c));
      item->setTextAlignment(Qt::AlignCenter);
      // Enabled and nothing more: not selectable or editable, but still drawn in the normal text
      // colour.
      item->setFlags(Qt::ItemIsEnabled);
      // The table takes ownership of the item and deletes it at the next clear.
      grid->setItem(r, c, item);
    }
  // The whole table at once, never a scroll bar: each cell is a fact to be seen.
  grid->setFixedSize(
      grid->verticalHeader()->sizeHint().width() + size * kCellWidth + 2 * grid->frameWidth(),
      grid->horizontalHeader()->sizeHint().height() + size * kCellHeight + 2 * grid->frameWidth());
}

void FactMapTab::showOperations() {
  const bool all = showAll_->isChecked();
  // Two tables side by side while they are small; a table within 20 is wide enough alone.
  std::vector<std::size_t> shown;
  bool wide = false;
  for (std::size_t op = 0; op < kFactOperations; ++op) {
    // Only the boxes change here; the hidden grids are filled too, so the switch needs no new
    // data.
    const bool show = all || practised_[op];
    boxes_[op]->setVisible(show);
    if (!show) continue;
    shown.push_back(op);
    // Judged by visible tables alone: a large one that is hidden does not force a single column.
    // It reads the row counts, so the grids must be sized before this runs.
    wide = wide || grids_[op]->rowCount() > factTableSize(static_cast<FactOperation>(op));
  }
  const std::size_t columns = wide ? 1 : 2;
  // Taking a box out of the layout neither deletes nor hides it. All are taken out first, so none
  // keeps its old place when the number of columns changes.
  for (QWidget* box : boxes_) gridLayout_->removeWidget(box);
  // Places by position among the shown, not by operation, so no gap is left: operations 0, 2 and 3
  // in two columns go to (0,0), (0,1) and (1,0).
  for (std::size_t i = 0; i < shown.size(); ++i)
    gridLayout_->addWidget(boxes_[shown[i]], static_cast<int>(i / columns),
                           static_cast<int>(i % columns));
}

void FactMapTab::showFacts(const FactMap& map) {
  // Kept as a copy because the switch can be toggled long after the map is gone.
  practised_ = map.practised;
  // A child with no answers yet: every table, so the tab is not empty.
  if (std::none_of(practised_.begin(), practised_.end(), [](bool p) { return p; }))
    practised_.fill(true);
  // All grids get their size before showOperations, which decides on one or two columns from their
  // row counts.
  for (std::size_t op = 0; op < kFactOperations; ++op) sizeGrid(op, map.tables[op].size);
  showOperations();
  for (std::size_t op = 0; op < kFactOperations; ++op) {
    const auto operation = static_cast<FactOperation>(op);
    figures_[op]->setText(figuresText(operation, map.figures[op]));
    const FactTable& table = map.tables[op];
    sizeGrid(op, table.size);
    QTableWidget* grid = grids_[op];
    for (int r = 0; r < table.size; ++r)
      for (int c = 0; c < table.size; ++c) {
        QTableWidgetItem* item = grid->item(r, c);
        // Division by 0 has no fact, so the column is blanked in the window's colour and its cells
        // in the table are never read. The reason is given both as hover text and to the screen
        // reader.
        if (operation == FactOperation::kDivide && c == 0) {
          item->setText(QString());
          item->setToolTip(kNoDivisor);
          item->setData(Qt::AccessibleTextRole, kNoDivisor);
          item->setBackground(grid->palette().brush(QPalette::Window));
          continue;
        }
        const FactCell& cell = table.cell(r, c);
        const QColor colour = stateColour(cell.state);
        // Items are reused from one call to the next, so an empty brush is set on purpose: it
        // clears the colour a cell had for the child shown before.
        item->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
        // The state colours are pale, so their text is black even in a dark theme, where the
        // default would be light.
        item->setForeground(colour.isValid() ? QBrush(Qt::black) : QBrush());
        item->setToolTip(cellToolTip(operation, r, c, cell));
        item->setData(Qt::AccessibleTextRole, cellName(operation, r, c, cell));
      }
  }
}
