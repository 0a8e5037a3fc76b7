// The progress chart: the score of each paper handed in over time (0–100) and the time per
// question on a second axis. Long logs are thinned to the points that show their shape; every
// point drawn is a real paper, named on hover and selected on click.
#pragma once

#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <memory>
#include <vector>

#include "log_reader.h"

class QDateTimeAxis;
class QValueAxis;

class ProgressChart : public QChartView {
  Q_OBJECT

 public:
  // Most points a series draws; more papers are thinned to the lowest and highest of each run.
  static constexpr int kMostPoints = 1200;

  explicit ProgressChart(QWidget* parent = nullptr);

  // rows: indexes into log->papers, in time order.
  void setPapers(std::shared_ptr<const LogContents> log, const std::vector<int>& rows);
  // Marks the paper of this row (-1: none), whether or not thinning left its point.
  void showSelected(int row);

  [[nodiscard]] QLineSeries* scoreSeries() const { return score_; }
  [[nodiscard]] QLineSeries* timeSeries() const { return time_; }
  [[nodiscard]] QScatterSeries* selectedSeries() const { return selected_; }
  [[nodiscard]] const std::vector<int>& scoreRows() const { return scoreRows_; }
  [[nodiscard]] const std::vector<int>& timeRows() const { return timeRows_; }
  [[nodiscard]] const QString& hoverText() const { return hoverText_; }

  // Of rows with their values, in time order: all of them when they are few, else the lowest and
  // the highest of each run of neighbours, so peaks and dips stay visible.
  [[nodiscard]] static std::vector<std::size_t> thin(const std::vector<double>& values,
                                                     std::size_t most);

 signals:
  void paperClicked(int row);

 private:
  void wire(QLineSeries* series, const std::vector<int>* rows);
  [[nodiscard]] int nearestRow(QLineSeries* series, const std::vector<int>& rows,
                               const QPointF& point) const;

  std::shared_ptr<const LogContents> log_;
  QLineSeries* score_;
  QLineSeries* time_;
  QScatterSeries* selected_;
  QDateTimeAxis* xAxis_;
  QValueAxis* scoreAxis_;
  QValueAxis* timeAxis_;
  std::vector<int> scoreRows_;  // the paper of each point drawn
  std::vector<int> timeRows_;
  QString hoverText_;
};
