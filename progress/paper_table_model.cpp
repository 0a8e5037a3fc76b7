/*
 * Presents the papers of a log as table rows and decides which of them are shown and which count.
 * setLog() swaps in a log with its matched answer details, and data() builds each cell from the
 * paper and the details of the same row. PaperRangeFilter sits on top, reads the papers straight
 * from the model by source row, and sorts by kSortRole. Its passes() is the shared test:
 * filterAcceptsRow() uses it for what is visible, keeps() for what counts.
 */
#include "paper_table_model.h"

#include <QPalette>
#include <chrono>

#include "paper_texts.h"

namespace {
const QString kHandInCount = QStringLiteral("交卷 %1 次");
// First in the cell, so a narrow column still shows it.
const QString kSetAsideScore = QStringLiteral("不算 · %1");
const QString kSetAsideTip = QStringLiteral(
    "这张不算：成绩、图表、错题本、熟练度和全家都不计入。选中它按“算这张”就又算了。");
}  // namespace

// The two belong together: details are looked up by the log's row number, so details matched to
// another log would land on the wrong papers. Neither may be null, as both are used unchecked.
void PaperTableModel::setLog(std::shared_ptr<const LogContents> log,
                             std::shared_ptr<const KeptDetails> kept) {
  beginResetModel();
  log_ = std::move(log);
  kept_ = std::move(kept);
  endResetModel();
}

int PaperTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(log_->papers.size());
}

int PaperTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant PaperTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const LogPaper& paper = log_->papers[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: {
      const QString text = cellText(paper, index.column(), kept_->figuresOf(index.row()));
      // The mark goes into the shown text only; sorting uses kSortRole and does not see it.
      return paper.setAside && index.column() == kScoreColumn ? kSetAsideScore.arg(text) : text;
    }
    case Qt::ForegroundRole:
      // Greyed as the desktop greys what does not count, on a light theme or a dark one.
      if (paper.setAside) return QPalette().brush(QPalette::Disabled, QPalette::Text);
      return {};
    case kSortRole:
      return sortKey(paper, index.column(), kept_->figuresOf(index.row()));
    case Qt::TextAlignmentRole:
      return index.column() == kDateColumn || index.column() == kSignsColumn
                 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                 : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
      // Comes first and on every column, so a paper set aside explains itself wherever the pointer
      // rests, even if it was handed in several times.
      if (paper.setAside) return kSetAsideTip;
      if (index.column() == kScoreColumn && paper.handIns.size() > 1)
        return kHandInCount.arg(paper.handIns.size());
      return {};
    default:
      return {};
  }
}

QVariant PaperTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return columnTitle(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

PaperRangeFilter::PaperRangeFilter(QObject* parent)
    : QSortFilterProxyModel(parent), now_(wallClockNow()) {
  setSortRole(PaperTableModel::kSortRole);
}

// Reads the clock again, while the two switches below leave now_ alone, so flipping them does not
// shift the range.
void PaperRangeFilter::setRange(PaperRange range) {
  range_ = range;
  now_ = wallClockNow();
  invalidateRowsFilter();
}

bool PaperRangeFilter::inRange(std::int64_t when, PaperRange range, std::int64_t now) {
  constexpr std::int64_t kDay = 86400;
  switch (range) {
    case PaperRange::kLast7Days:
      // The bound is exclusive: with now at 1000000, seven days are 604800 seconds, so a paper at
      // 395200 is out and one at 395201 is in. A date later than now passes.
      return when > now - 7 * kDay;
    case PaperRange::kLast30Days:
      return when > now - 30 * kDay;
    case PaperRange::kAll:
      return true;
  }
  return true;
}

std::int64_t PaperRangeFilter::wallClockNow() {
  // The log's dates are the local wall clock, so "now" is too.
  return LogTime::localAt(std::chrono::system_clock::now()).wallSeconds();
}

void PaperRangeFilter::setHandedInOnly(bool only) {
  handedInOnly_ = only;
  invalidateRowsFilter();
}

void PaperRangeFilter::setShowSetAside(bool show) {
  showSetAside_ = show;
  invalidateRowsFilter();
}

bool PaperRangeFilter::passes(const LogPaper& paper) const {
  if (handedInOnly_ && paper.handIns.empty()) return false;
  return inRange(paper.when.wallSeconds(), range_, now_);
}

// Ignores showSetAside_: showing the papers set aside must not change any total.
bool PaperRangeFilter::keeps(const LogPaper& paper) const {
  return !paper.setAside && passes(paper);
}

bool PaperRangeFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  // The cast is unchecked, so the source model has to be a PaperTableModel.
  const auto* model = static_cast<const PaperTableModel*>(sourceModel());
  const LogPaper& paper = model->log()->papers[static_cast<std::size_t>(sourceRow)];
  // A paper set aside still has to pass the range and hand-in tests before the switch can show it.
  return paper.setAside ? showSetAside_ && passes(paper) : passes(paper);
}
