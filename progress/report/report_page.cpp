/*
 * Draws one week's figures as a single page and can wrap that page as a PDF held in memory. The
 * figures arrive already worked out; here they only become text, colours and positions.
 * weeklyReportPdf sets up the device and scales it to points, then hands over to
 * paintWeeklyReport, which walks down the page with a running y. The drawing helpers take a top
 * edge and return the height they used, so each section starts where the one before ended.
 * Sections drawn at a fixed height, the day strip and the cards, add that height instead.
 */
#include "report_page.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "fact_map_tab.h"
#include "layout_texts.h"
#include "paper_texts.h"

namespace {

using std::chrono::days;

const QString kFamily = QStringLiteral("Noto Sans CJK SC");
const QString kHeading = QStringLiteral("每周报告");
const QString kTitle = QStringLiteral("%1 · %2 · %3");
// Holds one year only, Monday's: the week from 30 December 2024 reads 2024年12月30日—1月5日.
const QString kWeekSpan = QStringLiteral("%1年%2月%3日—%4月%5日");
const QString kWeekdays[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                             QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                             QStringLiteral("日")};
const QString kDaysTitle = QStringLiteral("每天的练习");
const QString kDaysDone = QStringLiteral("完成 %1 / %2 天");
const QString kDaysPartly = QStringLiteral("，部分完成 %1 天");
const QString kNoTaskDays = QStringLiteral("这周没有安排任务");
const QString kDayDone = QStringLiteral("完成");
const QString kDayPartly = QStringLiteral("部分");
const QString kDayNot = QStringLiteral("没做");
const QString kDayNoTask = QStringLiteral("休息");
const QString kDayToCome = QStringLiteral("还没到");
const QString kPapersTitle = QStringLiteral("试卷");
const QString kPapers = QStringLiteral("%1 张");
const QString kMean = QStringLiteral("平均成绩 %1");
const QString kNoMean = QStringLiteral("没有交卷");
const QString kUnfinished = QStringLiteral("另有 %1 张没交");
const QString kSpeedTitle = QStringLiteral("每分钟写对的数字");
const QString kSpeed = QStringLiteral("%1 个");
const QString kNoSpeed = QStringLiteral("—");
const QString kBefore = QStringLiteral("上周 %1");
const QString kNoBefore = QStringLiteral("上周没有");
const QString kUp = QStringLiteral("，快了 %1");
const QString kDown = QStringLiteral("，慢了 %1");
const QString kMistakesTitle = QStringLiteral("错题");
const QString kLearned = QStringLiteral("学会 %1 道");
const QString kDue = QStringLiteral("还有 %1 道到期要复习");
const QString kInBook = QStringLiteral("错题本里共 %1 道");
const QString kFactsTitle = QStringLiteral("还慢或还错的题");
const QString kOperationCaption = QStringLiteral("%1：错 %2 · 慢 %3");
const QString kWrongList = QStringLiteral("错：%1");
const QString kSlowList = QStringLiteral("慢：%1");
// Takes the full count, not the remainder: with 9 facts, six are named and the text ends in 等 9 道.
const QString kMore = QStringLiteral(" 等 %1 道");
const QString kNothingToWork = QStringLiteral("都又对又快");
const QString kNoFacts = QStringLiteral("还没有做过一步的口算题，这里先空着。");
// Indexed by FactState's numeric value when the legend is drawn, so the four texts must stay in
// the enum's order.
const QString kLegend[] = {QStringLiteral("没做过"), QStringLiteral("最近做错"),
                           QStringLiteral("做对但慢"), QStringLiteral("3 秒内做对")};
const QString kNextTitle = QStringLiteral("下周练什么");
const QString kFooter = QStringLiteral("算灵宝成绩册 · %1年%2月%3日");
const QString kListJoin = QStringLiteral("、");
constexpr std::size_t kFactsListed = 6;

const QColor kInk(0x22, 0x2b, 0x36);
const QColor kSoftInk(0x6b, 0x75, 0x80);
const QColor kRule(0xd5, 0xdb, 0xe1);
const QColor kCard(0xf4, 0xf7, 0xfa);
const QColor kAccent(0x2f, 0x80, 0xc8);
const QColor kNextBack(0xfd, 0xf3, 0xd8);
const QColor kNotSeenCell(0xee, 0xf1, 0xf4);  // pale, so the table's shape shows
const QColor kNoTaskDay(0xe8, 0xea, 0xed);

// Sizes are rounded to whole pixels, so 8.5 and 9 give the same font. The lower limit of 1 is
// there because Qt refuses a pixel size of zero or less.
QFont font(qreal px, bool bold = false) {
  QFont f(kFamily);
  f.setPixelSize(std::max(1, qRound(px)));
  f.setBold(bold);
  return f;
}

// The day as the report writes it.
QDate dateOf(LocalDay day) {
  // Goes through calendar fields instead of a time stamp, so no time zone can shift the day.
  const std::chrono::year_month_day ymd{day};
  return QDate(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
               static_cast<int>(static_cast<unsigned>(ymd.day())));
}

QString weekSpan(const WeeklyFigures& f) {
  const QDate monday = dateOf(f.monday);
  const QDate sunday = dateOf(f.monday + days{6});
  return kWeekSpan.arg(monday.year())
      .arg(monday.month())
      .arg(monday.day())
      .arg(sunday.month())
      .arg(sunday.day());
}

// Days borrow the fact map's colours, so done, partly and not done look like right and fast, right
// but slow, and wrong recently. The switch has no default, which lets a compiler point out a state
// added later; the last return serves values outside the enum.
QColor dayColour(DayState state) {
  switch (state) {
    case DayState::kDone:
      return FactMapTab::stateColour(FactState::kRightFast);
    case DayState::kPartly:
      return FactMapTab::stateColour(FactState::kRightSlow);
    case DayState::kNot:
      return FactMapTab::stateColour(FactState::kWrongRecently);
    case DayState::kNoTask:
      return kNoTaskDay;
  }
  return kNoTaskDay;
}

QString dayWord(DayState state) {
  switch (state) {
    case DayState::kDone:
      return kDayDone;
    case DayState::kPartly:
      return kDayPartly;
    case DayState::kNot:
      return kDayNot;
    case DayState::kNoTask:
      return kDayNoTask;
  }
  return {};
}

// A state for which the fact map gives no valid colour gets the pale one here. The legend and the
// grids both go through this function, so they match.
QColor cellColour(FactState state) {
  const QColor c = FactMapTab::stateColour(state);
  return c.isValid() ? c : kNotSeenCell;
}

// Draws wrapped text from the top of `box`; returns the height it took.
qreal drawWrapped(QPainter& p, const QRectF& box, const QString& text, const QFont& f,
                  const QColor& colour, int flags = Qt::AlignLeft) {
  // The font has to be set before measuring, because boundingRect uses the painter's current font.
  // The measurement and the drawing share the same box and flags, so the returned height fits the
  // lines drawn.
  p.setFont(f);
  p.setPen(colour);
  const QRectF used = p.boundingRect(box, flags | Qt::TextWordWrap, text);
  p.drawText(box, flags | Qt::TextWordWrap, text);
  return used.height();
}

// The rule lies 2 below the title and the returned height adds 8, which leaves 6 between the rule
// and the section's content.
qreal sectionTitle(QPainter& p, qreal x, qreal y, qreal width, const QString& title) {
  p.setFont(font(12, true));
  p.setPen(kAccent);
  const qreal h = QFontMetricsF(p.font()).height();
  p.drawText(QRectF(x, y, width, h), Qt::AlignLeft | Qt::AlignVCenter, title);
  p.setPen(QPen(kRule, 0.8));
  p.drawLine(QPointF(x, y + h + 2), QPointF(x + width, y + h + 2));
  return h + 8;
}

// One figure in a rounded card: its name small, the figure large, a line under it.
void card(QPainter& p, const QRectF& box, const QString& name, const QString& big,
          const QStringList& notes) {
  QPainterPath path;
  path.addRoundedRect(box, 6, 6);
  p.fillPath(path, kCard);
  // Text keeps 10 from the sides and 8 from the top and bottom. The heights 20, 34 and 30 below
  // are only room to draw in; y moves by what the text really took.
  const QRectF inner = box.adjusted(10, 8, -10, -8);
  qreal y = inner.top();
  y += drawWrapped(p, QRectF(inner.left(), y, inner.width(), 20), name, font(9), kSoftInk);
  y += drawWrapped(p, QRectF(inner.left(), y, inner.width(), 34), big, font(20, true), kInk) + 2;
  for (const QString& note : notes)
    y += drawWrapped(p, QRectF(inner.left(), y, inner.width(), 30), note, font(9), kInk);
}

QString factList(const std::vector<FactCellRef>& facts) {
  QStringList named;
  // Stops at kFactsListed, keeping the order given, so the caller's sorting decides which facts
  // are named.
  for (std::size_t i = 0; i < std::min(facts.size(), kFactsListed); ++i)
    named << FactMapTab::factText(facts[i].operation, facts[i].row, facts[i].column);
  QString text = named.join(kListJoin);
  if (facts.size() > kFactsListed) text += kMore.arg(facts.size());
  return text;
}

// One operation's table as small coloured squares, numbered along the top and the left.
qreal factGrid(QPainter& p, const QRectF& box, const WeeklyFigures& f, std::size_t op) {
  // `op` indexes the tables, the operation names and the wrong and slow lists alike, and is cast
  // to FactOperation below, so all of them must share the enum's order.
  const FactTable& table = f.facts.tables[op];
  qreal y = box.top();
  y +=
      drawWrapped(
          p, QRectF(box.left(), y, box.width(), 20),
          kOperationCaption.arg(kOperationNames[op]).arg(f.wrong[op].size()).arg(f.slow[op].size()),
          font(10, true), kInk) +
      3;
  const qreal label = 11;
  // Squares shrink to fit the column but never grow beyond 17. In a column 247 wide, 236 remain
  // beside the labels: a table of 10 would allow 23.6 and gets 17, a table of 20 gets 11.8.
  const qreal cell = std::min<qreal>(17, (box.width() - label) / table.size);
  const QFont numbers = font(std::min<qreal>(7.5, cell * 0.7));
  p.setFont(numbers);
  p.setPen(kSoftInk);
  for (int i = 0; i < table.size; ++i) {
    // Every number while they fit, every other one on the wide tables.
    if (table.size > 12 && i % 2 == 1) continue;
    // The same i labels a column here and a row just below, which works because the table is
    // square.
    p.drawText(QRectF(box.left() + label + i * cell, y, cell, label), Qt::AlignCenter,
               QString::number(i));
    p.drawText(QRectF(box.left(), y + label + i * cell, label - 1, cell),
               Qt::AlignRight | Qt::AlignVCenter, QString::number(i));
  }
  const QPointF origin(box.left() + label, y + label);
  // The white outline of each square forms the thin gaps between neighbours.
  p.setPen(QPen(Qt::white, 0.6));
  for (int r = 0; r < table.size; ++r)
    for (int c = 0; c < table.size; ++c) {
      const QRectF square(origin.x() + c * cell, origin.y() + r * cell, cell, cell);
      // The column is the divisor, so column 0 of the division table holds no question. It is
      // greyed whatever state its cell carries.
      const bool noDivisor = static_cast<FactOperation>(op) == FactOperation::kDivide && c == 0;
      p.setBrush(noDivisor ? kNoTaskDay : cellColour(table.cell(r, c).state));
      p.drawRect(square);
    }
  // The frame comes after the squares, since their white outlines would cover it, and without a
  // brush, since a filled frame would hide them.
  p.setPen(QPen(kRule, 0.6));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(origin, QSizeF(cell * table.size, cell * table.size)));
  y = origin.y() + cell * table.size + 5;
  if (f.wrong[op].empty() && f.slow[op].empty()) {
    y +=
        drawWrapped(p, QRectF(box.left(), y, box.width(), 40), kNothingToWork, font(8.5), kSoftInk);
  }
  if (!f.wrong[op].empty())
    y += drawWrapped(p, QRectF(box.left(), y, box.width(), 60),
                     kWrongList.arg(factList(f.wrong[op])), font(8.5), kInk);
  if (!f.slow[op].empty())
    y += drawWrapped(p, QRectF(box.left(), y, box.width(), 60), kSlowList.arg(factList(f.slow[op])),
                     font(8.5), kInk);
  // The full height, caption and lists included; the caller needs it to find the tallest of the
  // grids standing side by side.
  return y - box.top();
}

}  // namespace

QString weeklyReportTitle(const WeeklyFigures& f, const QString& child) {
  // One arg call with three strings replaces all the markers in a single pass, so a child's name
  // containing %3 is kept as written.
  return kTitle.arg(kHeading, child, weekSpan(f));
}

void paintWeeklyReport(QPainter& p, const QRectF& area, const WeeklyFigures& f,
                       const QString& child, QDate made) {
  // Paired with the restore at the end: pen, brush, font and render hint go back to what the
  // caller had.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const qreal x = area.left();
  const qreal w = area.width();
  qreal y = area.top();

  // The heading: whose week and which.
  y += drawWrapped(p, QRectF(x, y, w, 40), kHeading + QStringLiteral(" · ") + child, font(24, true),
                   kInk);
  y += drawWrapped(p, QRectF(x, y, w, 20), weekSpan(f), font(11), kSoftInk) + 14;

  // The days, Monday to Sunday.
  y += sectionTitle(p, x, y, w, kDaysTitle);
  const qreal gap = 6;
  // Seven boxes and their six gaps take at most 62% of the width, leaving the rest for the summary
  // beside them. At a width of 510 that is (316.2 - 36) / 7, about 40 a day; on wider areas a box
  // stops at 48.
  const qreal dayWidth = std::min<qreal>(48, (w * 0.62 - 6 * gap) / 7);
  for (std::size_t d = 0; d < 7; ++d) {
    const QRectF box(x + d * (dayWidth + gap), y, dayWidth, 38);
    // With 2 days to come, indices 5 and 6, Saturday and Sunday, are drawn as outlines, and their
    // entries in f.days are not read.
    const bool toCome = static_cast<int>(d) >= 7 - f.daysToCome;
    QPainterPath path;
    path.addRoundedRect(box, 5, 5);
    if (toCome) {
      p.setPen(QPen(kRule, 0.8));
      p.drawPath(path);
    } else {
      p.fillPath(path, dayColour(f.days[d]));
    }
    p.setPen(toCome ? kSoftInk : kInk);
    p.setFont(font(11, true));
    // The box is split in two: the weekday in the upper part, the state's word in the lower.
    p.drawText(box.adjusted(0, 3, 0, -18), Qt::AlignCenter, kWeekdays[d]);
    p.setFont(font(8));
    p.drawText(box.adjusted(0, 19, 0, -3), Qt::AlignCenter,
               toCome ? kDayToCome : dayWord(f.days[d]));
  }
  // The count is out of the days that had a task, so rest days do not lower it; a week without any
  // task gets its own sentence instead of 0 / 0.
  QString daysText =
      f.daysWithTask == 0 ? kNoTaskDays : kDaysDone.arg(f.daysDone).arg(f.daysWithTask);
  if (f.daysPartly > 0) daysText += kDaysPartly.arg(f.daysPartly);
  // The summary starts past the seventh box and its gap. Its height is ignored, because the strip
  // always takes 38.
  const qreal stripEnd = x + 7 * (dayWidth + gap) + 8;
  drawWrapped(p, QRectF(stripEnd, y + 8, x + w - stripEnd, 30), daysText, font(14, true), kInk);
  y += 38 + 16;

  // Three cards: papers, speed, mistakes.
  const qreal cardGap = 10;
  const qreal cardWidth = (w - 2 * cardGap) / 3;
  // Fixed, so the three cards line up whatever number of notes each one has.
  const qreal cardHeight = 92;
  // The mean is empty when no paper was handed in; testing it first keeps the optional from being
  // read without a value.
  QStringList paperNotes{f.meanScore ? kMean.arg(scoreText(*f.meanScore)) : kNoMean};
  if (f.unfinished > 0) paperNotes << kUnfinished.arg(f.unfinished);
  card(p, QRectF(x, y, cardWidth, cardHeight), kPapersTitle, kPapers.arg(f.papers), paperNotes);
  QString before =
      f.digitsPerMinuteBefore ? kBefore.arg(secondsText(*f.digitsPerMinuteBefore)) : kNoBefore;
  // A change can only be given when both weeks have a speed.
  if (f.digitsPerMinute && f.digitsPerMinuteBefore) {
    const double change = *f.digitsPerMinute - *f.digitsPerMinuteBefore;
    const QString by = secondsText(std::abs(change));
    // Compares the texts as printed, not the numbers, so a difference that rounds away is left out
    // instead of being shown as a gain or loss of zero.
    if (by != secondsText(0)) before += (change > 0 ? kUp : kDown).arg(by);
  }
  card(p, QRectF(x + cardWidth + cardGap, y, cardWidth, cardHeight), kSpeedTitle,
       f.digitsPerMinute ? kSpeed.arg(secondsText(*f.digitsPerMinute)) : kNoSpeed, {before});
  card(p, QRectF(x + 2 * (cardWidth + cardGap), y, cardWidth, cardHeight), kMistakesTitle,
       kLearned.arg(f.learned), {kDue.arg(f.due), kInBook.arg(f.inBook)});
  y += cardHeight + 18;

  // The facts, a small table per operation practised.
  y += sectionTitle(p, x, y, w, kFactsTitle);
  // Holds operation indices, not positions, so a skipped operation leaves no empty column and
  // factGrid still finds the right table.
  std::vector<std::size_t> shown;
  for (std::size_t op = 0; op < kFactOperations; ++op)
    if (f.facts.practised[op]) shown.push_back(op);
  qreal legendX = x;
  p.setFont(font(8.5));
  for (std::size_t s = 0; s < 4; ++s) {
    const QColor colour = cellColour(static_cast<FactState>(s));
    p.setPen(QPen(kRule, 0.6));
    p.setBrush(colour);
    p.drawRect(QRectF(legendX, y + 2, 9, 9));
    p.setPen(kInk);
    const qreal textWidth = QFontMetricsF(p.font()).horizontalAdvance(kLegend[s]);
    p.drawText(QRectF(legendX + 12, y, textWidth + 2, 13), Qt::AlignLeft | Qt::AlignVCenter,
               kLegend[s]);
    // 12 covers the square and the space after it; 14 separates one entry from the next.
    legendX += 12 + textWidth + 14;
  }
  p.setBrush(Qt::NoBrush);
  y += 20;
  if (shown.empty()) {
    y += drawWrapped(p, QRectF(x, y, w, 30), kNoFacts, font(10), kSoftInk);
  } else {
    const qreal gridGap = 16;
    // Counts at least two columns, so a single operation keeps to half the page. At a width of
    // 510, one or two operations get 247 each, and four get 115.5.
    const qreal columns = static_cast<qreal>(std::max<std::size_t>(shown.size(), 2));
    const qreal gridWidth = (w - (columns - 1) * gridGap) / columns;
    qreal tallest = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
      tallest = std::max(
          tallest,
          factGrid(p, QRectF(x + i * (gridWidth + gridGap), y, gridWidth, area.bottom() - y), f,
                   shown[i]));
    // The grids share one top edge, so the section is as high as the tallest of them.
    y += tallest;
  }
  y += 18;

  // What to practise next.
  y += sectionTitle(p, x, y, w, kNextTitle);
  p.setFont(font(13, true));
  // Measured with the same font and text width as the drawing below, plus 10 of padding above and
  // below. The size must be known first, because the background has to be filled before the text
  // goes on it.
  const qreal boxHeight =
      p.boundingRect(QRectF(x + 12, y, w - 24, 200), Qt::TextWordWrap, f.next).height() + 20;
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, w, boxHeight), 6, 6);
  p.fillPath(path, kNextBack);
  drawWrapped(p, QRectF(x + 12, y + 10, w - 24, boxHeight), f.next, font(13, true), kInk);

  // The footer at the foot of the page.
  p.setFont(font(8));
  p.setPen(kSoftInk);
  // Placed from the bottom of the area and not from y, so it stays put however long the sections
  // above are.
  p.drawText(QRectF(x, area.bottom() - 14, w, 14), Qt::AlignRight | Qt::AlignVCenter,
             kFooter.arg(made.year()).arg(made.month()).arg(made.day()));
  p.restore();
}

// The buffer writes straight into `pdf`, which is complete only after the inner block has closed.
QByteArray weeklyReportPdf(const WeeklyFigures& figures, const QString& child, QDate made) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    // The block's end destroys the painter first and then the writer. Ending the painter finishes
    // the document, so returning from inside the block would come too early.
    QPdfWriter writer(&buffer);
    writer.setCreator(QString::fromLatin1(kReportCreator));
    writer.setTitle(weeklyReportTitle(figures, child));
    // Set before the painter is created, because the painter begins on the page as the writer has
    // it at that moment.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    QPainter painter(&writer);
    // The page is laid out in points while the writer counts device pixels. At 1200 dots per inch
    // a pixel is 0.06 points, so the painter is scaled by about 16.7, and the 180 mm between the
    // margins become about 510 units.
    const qreal pointsPerPixel = 72.0 / writer.resolution();
    const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
    painter.scale(1 / pointsPerPixel, 1 / pointsPerPixel);
    // The area starts at 0, 0 because the painter's origin already lies inside the margins.
    paintWeeklyReport(painter,
                      QRectF(0, 0, page.width() * pointsPerPixel, page.height() * pointsPerPixel),
                      figures, child, made);
  }
  return pdf;
}
