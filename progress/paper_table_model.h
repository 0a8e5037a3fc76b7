// The papers of the log as a table model, and the range filter over it.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <memory>

#include "kept_match.h"
#include "log_reader.h"

class PaperTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  // kept: the answer store matched to this log, for its columns.
  void setLog(std::shared_ptr<const LogContents> log,
              std::shared_ptr<const KeptDetails> kept = std::make_shared<KeptDetails>());
  [[nodiscard]] const std::shared_ptr<const LogContents>& log() const { return log_; }

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role) const override;

  static constexpr int kSortRole = Qt::UserRole;

 private:
  std::shared_ptr<const LogContents> log_ = std::make_shared<LogContents>();
  std::shared_ptr<const KeptDetails> kept_ = std::make_shared<KeptDetails>();
};

enum class PaperRange { kLast7Days, kLast30Days, kAll };

// Keeps the papers of the chosen range, and with handedInOnly only those handed in; "now" is the
// wall clock, read when the range is set. The papers set aside are shown (greyed) only with
// showSetAside, and counted never.
class PaperRangeFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit PaperRangeFilter(QObject* parent = nullptr);
  void setRange(PaperRange range);
  [[nodiscard]] PaperRange range() const { return range_; }
  void setHandedInOnly(bool only);
  [[nodiscard]] bool handedInOnly() const { return handedInOnly_; }
  void setShowSetAside(bool show);
  [[nodiscard]] bool showSetAside() const { return showSetAside_; }
  // Whether the paper counts and passes both: the one test for the chart, the summary and the
  // export; the table shows these, and with showSetAside those set aside that pass both.
  [[nodiscard]] bool keeps(const LogPaper& paper) const;
  // Whether a paper dated `when` is in the range, counted back from now.
  [[nodiscard]] static bool inRange(std::int64_t when, PaperRange range, std::int64_t now);
  [[nodiscard]] static std::int64_t wallClockNow();
  [[nodiscard]] std::int64_t now() const { return now_; }

 protected:
  [[nodiscard]] bool filterAcceptsRow(int sourceRow,
                                      const QModelIndex& sourceParent) const override;

 private:
  PaperRange range_ = PaperRange::kAll;
  [[nodiscard]] bool passes(const LogPaper& paper) const;  // the range and handedInOnly

  bool handedInOnly_ = false;
  bool showSetAside_ = false;
  std::int64_t now_ = 0;
};
