#include "progress_chart.h"

#include <QCursor>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <memory>

#include "paper_texts.h"

namespace {

const QString kScoreName = QStringLiteral("成绩");
const QString kTimeName = QStringLiteral("每题用时（秒）");
const QString kSelectedName = QStringLiteral("选中的试卷");
const QString kDayFormat = QStringLiteral("M月d日");
const QString kMonthFormat = QStringLiteral("yyyy年M月");
const QString kHourFormat = QStringLiteral("M月d日 H:mm");  // papers of a day or two
constexpr int kShortSpanDays = 2;
// The time axis reaches at least this far, so a few quick papers do not stretch a tenth of a
// second over the whole height (and label it 0, 0, 0…).
constexpr double kLeastSeconds = 10;
constexpr qint64 kDayMs = 86400LL * 1000;
constexpr double kSelectedMarker = 13;
constexpr double kPointRadius = 3;
constexpr int kTicks = 6;
// Room above 100 and below 0, in pixels, for the largest mark (the selected paper's) to be drawn
// whole; in score points at least kScoreRoom, and below a tick step so 0 and 100 stay the ends.
constexpr double kScoreRoomPixels = kSelectedMarker / 2 + 3;
constexpr double kScoreRoom = 4;
constexpr double kMostScoreRoom = 15;
constexpr int kLongSpanDays = 300;
const QString kDigitsFamily = QStringLiteral("DejaVu Sans");

}  // namespace

ProgressChart::ProgressChart(QWidget* parent)
    : QChartView(parent),
      score_(new QLineSeries),
      time_(new QLineSeries),
      selected_(new QScatterSeries),
      xAxis_(new QDateTimeAxis),
      scoreAxis_(new QValueAxis),
      timeAxis_(new QValueAxis) {
  setRenderHint(QPainter::Antialiasing);
  // New papers move every item of the chart at once (another child's, a new range): the view
  // paints itself whole, or the parts it missed keep the points drawn before until a repaint.
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  auto* chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setMargins(QMargins(4, 4, 4, 4));
  score_->setName(kScoreName);
  time_->setName(kTimeName);
  selected_->setName(kSelectedName);
  score_->setPointsVisible(true);
  time_->setPointsVisible(true);
  score_->setMarkerSize(2 * kPointRadius);
  time_->setMarkerSize(2 * kPointRadius);
  selected_->setMarkerSize(kSelectedMarker);
  selected_->setColor(QColor(0xd0, 0x30, 0x30));
  selected_->setBorderColor(Qt::white);
  QPen scorePen(QColor(0x20, 0x5f, 0xb0));
  scorePen.setWidthF(2);
  score_->setPen(scorePen);
  QPen timePen(QColor(0xe0, 0x8a, 0x20));
  timePen.setWidthF(1.2);
  time_->setPen(timePen);
  chart->addSeries(time_);
  chart->addSeries(score_);
  chart->addSeries(selected_);
  // The mark of the selected paper explains itself; the legend names the two lines.
  for (QLegendMarker* marker : chart->legend()->markers(selected_)) marker->setVisible(false);

  xAxis_->setFormat(kDayFormat);
  xAxis_->setTickCount(kTicks);
  // Ticks 0 to 100 in steps of 20, with room beyond so that a point at 0 or 100 is drawn whole
  // (as many score points as the plot's height needs, set once it is laid out).
  scoreAxis_->setRange(-kScoreRoom, 100 + kScoreRoom);
  scoreAxis_->setTickType(QValueAxis::TicksDynamic);
  scoreAxis_->setTickAnchor(0);
  scoreAxis_->setTickInterval(20);
  scoreAxis_->setLabelFormat(QStringLiteral("%d"));
  scoreAxis_->setTitleText(kScoreName);
  timeAxis_->setTitleText(kTimeName);
  timeAxis_->setTickCount(kTicks);
  timeAxis_->setLabelFormat(QStringLiteral("%.0f"));
  timeAxis_->setGridLineVisible(false);  // the score's grid is the one to read
  // The value labels are digits alone. Under a Chinese locale fontconfig answers the default
  // family with a CJK font whose lines are so tall that six labels no longer fit the axis, and
  // the chart draws each as "…"; a Latin family keeps them the height of their digits.
  for (QValueAxis* axis : {scoreAxis_, timeAxis_}) {
    QFont digits = axis->labelsFont();
    digits.setFamilies({kDigitsFamily});
    axis->setLabelsFont(digits);
  }
  chart->addAxis(xAxis_, Qt::AlignBottom);
  chart->addAxis(scoreAxis_, Qt::AlignLeft);
  chart->addAxis(timeAxis_, Qt::AlignRight);
  for (QAbstractSeries* s :
       {static_cast<QAbstractSeries*>(score_), static_cast<QAbstractSeries*>(selected_)}) {
    s->attachAxis(xAxis_);
    s->attachAxis(scoreAxis_);
  }
  time_->attachAxis(xAxis_);
  time_->attachAxis(timeAxis_);
  connect(chart, &QChart::plotAreaChanged, this, [this](const QRectF& plot) {
    const double free = plot.height() - 2 * kScoreRoomPixels;
    const double room = free > 0
                            ? std::clamp(100 * kScoreRoomPixels / free, kScoreRoom, kMostScoreRoom)
                            : kMostScoreRoom;
    if (scoreAxis_->max() != 100 + room) scoreAxis_->setRange(-room, 100 + room);
  });
  // QChartView made a chart of its own; setChart hands that one back to us to free.
  const std::unique_ptr<QChart> first(this->chart());
  setChart(chart);

  wire(score_, &scoreRows_);
  wire(time_, &timeRows_);
  setPapers(std::make_shared<LogContents>(), {});
}

void ProgressChart::wire(QLineSeries* series, const std::vector<int>* rows) {
  connect(series, &QXYSeries::hovered, this, [this, series, rows](const QPointF& point, bool on) {
    const int row = on ? nearestRow(series, *rows, point) : -1;
    hoverText_ = row < 0 ? QString() : paperName(log_->papers[static_cast<std::size_t>(row)]);
    // The scene answers the tooltip event itself, from the items under the mouse: the chart
    // carries the text, so the tooltip stays while the mouse rests on the point.
    chart()->setToolTip(hoverText_);
    if (hoverText_.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(QCursor::pos(), hoverText_, this);
    }
  });
  connect(series, &QXYSeries::clicked, this, [this, series, rows](const QPointF& point) {
    const int row = nearestRow(series, *rows, point);
    if (row >= 0) emit paperClicked(row);
  });
}

int ProgressChart::nearestRow(QLineSeries* series, const std::vector<int>& rows,
                              const QPointF& point) const {
  // The series reports where the mouse was; the paper is the drawn point nearest to it on screen.
  const QPointF at = chart()->mapToPosition(point, series);
  const QList<QPointF> points = series->points();
  int best = -1;
  double bestDistance = 0;
  for (int i = 0; i < points.size() && i < static_cast<int>(rows.size()); ++i) {
    const QPointF d = chart()->mapToPosition(points[i], series) - at;
    const double distance = std::hypot(d.x(), d.y());
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best < 0 ? -1 : rows[static_cast<std::size_t>(best)];
}

std::vector<std::size_t> ProgressChart::thin(const std::vector<double>& values, std::size_t most) {
  std::vector<std::size_t> kept;
  if (values.size() <= most) {
    kept.resize(values.size());
    for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = i;
    return kept;
  }
  const std::size_t runs = std::max<std::size_t>(1, most / 2);
  kept.reserve(2 * runs);
  for (std::size_t r = 0; r < runs; ++r) {
    const std::size_t from = values.size() * r / runs;
    const std::size_t to = values.size() * (r + 1) / runs;
    if (from == to) continue;
    const auto [low, high] = std::minmax_element(values.begin() + from, values.begin() + to);
    const auto a = static_cast<std::size_t>(low - values.begin());
    const auto b = static_cast<std::size_t>(high - values.begin());
    kept.push_back(std::min(a, b));
    if (a != b) kept.push_back(std::max(a, b));
  }
  return kept;
}

void ProgressChart::setPapers(std::shared_ptr<const LogContents> log,
                              const std::vector<int>& rows) {
  log_ = std::move(log);
  std::vector<int> scored, timed;
  std::vector<double> scores, times;
  for (const int row : rows) {
    const LogPaper& paper = log_->papers[static_cast<std::size_t>(row)];
    if (const auto s = firstScore(paper)) {
      scored.push_back(row);
      scores.push_back(*s);
    }
    if (const auto t = secondsPerQuestion(paper)) {
      timed.push_back(row);
      times.push_back(*t);
    }
  }

  double longest = 0;
  auto fill = [this, &longest](QLineSeries* series, std::vector<int>& drawnRows,
                               const std::vector<int>& all, const std::vector<double>& values) {
    QList<QPointF> points;
    drawnRows.clear();
    for (const std::size_t i : thin(values, kMostPoints)) {
      const LogPaper& paper = log_->papers[static_cast<std::size_t>(all[i])];
      points.append(QPointF(static_cast<double>(paper.when.localMsecs()), values[i]));
      drawnRows.push_back(all[i]);
      longest = std::max(longest, values[i]);
    }
    series->replace(points);
  };
  fill(score_, scoreRows_, scored, scores);
  longest = 0;
  fill(time_, timeRows_, timed, times);

  qint64 first = QDateTime::currentMSecsSinceEpoch() - kDayMs;
  qint64 last = first + 2 * kDayMs;
  if (!rows.empty()) {
    first = log_->papers[static_cast<std::size_t>(rows.front())].when.localMsecs();
    last = log_->papers[static_cast<std::size_t>(rows.back())].when.localMsecs();
  }
  // A little room either side, so the first and last points are not cut by the frame.
  const qint64 pad = std::max<qint64>((last - first) / 40, kDayMs / 4);
  QDateTime from = QDateTime::fromMSecsSinceEpoch(first - pad);
  QDateTime to = QDateTime::fromMSecsSinceEpoch(last + pad);
  const qint64 span = last - first;
  const QString format = span / kDayMs > kLongSpanDays    ? kMonthFormat
                         : span / kDayMs < kShortSpanDays ? kHourFormat
                                                          : kDayFormat;
  int ticks = kTicks;
  if (format == kDayFormat) {
    // The axis runs from midnight to midnight; over fewer days than ticks, a tick each midnight,
    // so no day is named twice (the empty chart's two days, say).
    from = from.date().startOfDay();
    if (to.time() != QTime(0, 0)) to = to.date().addDays(1).startOfDay();
    ticks = static_cast<int>(std::min<qint64>(kTicks, from.date().daysTo(to.date()) + 1));
  }
  // The range last: the axis redraws its labels at once for a new range, with the format and
  // tick count it has by then.
  xAxis_->setFormat(format);
  xAxis_->setTickCount(ticks);
  xAxis_->setRange(from, to);
  timeAxis_->setRange(0, std::max(kLeastSeconds, longest * 1.1));
  timeAxis_->applyNiceNumbers();  // 0, 5, 10… rather than 0, 6.6, 13.2…
  selected_->clear();
  hoverText_.clear();
}

void ProgressChart::showSelected(int row) {
  selected_->clear();
  if (row < 0 || static_cast<std::size_t>(row) >= log_->papers.size()) return;
  const LogPaper& paper = log_->papers[static_cast<std::size_t>(row)];
  if (const auto s = firstScore(paper))
    selected_->append(static_cast<double>(paper.when.localMsecs()), *s);
}
