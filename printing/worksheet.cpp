#include "worksheet.h"

#include <algorithm>
#include <cmath>

#include "vertical_working.h"

namespace {

// Sizes in millimetres and points, for a child's hand: the question type is read from arm's
// length, the answer's line takes a pencil's digits.
constexpr double kHeadingMm = 24;
constexpr double kTitlePoints = 15;
constexpr double kFieldPoints = 12;
constexpr double kQuestionPoints = 17;
constexpr double kLeastRowMm = 11;
constexpr double kMostRowMm = 22;
constexpr double kAnswerRoomMm = 26;
constexpr double kColumnGapMm = 7;
constexpr int kMostColumns = 4;
constexpr double kPointMm = 25.4 / 72;
const QColor kWorkingInk(120, 120, 120);  // the key's working, lighter than its answers
const QColor kNumberInk(90, 90, 90);

// 竖式 cells.
constexpr double kCellMm = 6.2;
constexpr double kRowMm = 8.5;
constexpr double kSmallRowMm = 4.5;
constexpr double kDigitPoints = 18;
constexpr double kSmallPoints = 12;
constexpr double kVerticalQuestionPoints = 14;  // the question over its 竖式: the 竖式 is the work
constexpr double kVerticalAnswerRoomMm = 16;
constexpr double kFigureGapMm = 6;
constexpr double kQuestionLineMm = 10;
constexpr double kBoxPaddingMm = 6;
constexpr double kLineFormRoomMm = 30;  // scratch room under a question printed on its line

// A text's width in the question type: digits and Latin letters half a Chinese character.
double textMm(const QString& text, double points) {
  double ems = 0;
  for (const QChar c : text) ems += c.unicode() < 0x2000 && c != u'×' && c != u'÷' ? 0.55 : 1.0;
  return ems * points * kPointMm;
}

QString numberText(int n) { return QStringLiteral("%1.").arg(n); }

void addHeading(Sheet& sheet, const WorksheetHeading& heading, bool key, double width) {
  const QString title = key ? heading.title + QString::fromUtf8(kKeySuffix) : heading.title;
  sheet.texts.push_back({title, QRectF(0, 0, width, 9), kTitlePoints, Qt::black,
                         Qt::AlignLeft | Qt::AlignVCenter, true});
  if (!heading.code.isEmpty())
    sheet.texts.push_back({heading.code, QRectF(0, 0, width, 9), kFieldPoints, Qt::black,
                           Qt::AlignRight | Qt::AlignVCenter});
  const char* labels[] = {kNameLabel, kDayLabel, kTimeLabel, kScoreLabel};
  const double field = width / 4;
  for (int i = 0; i < 4; ++i) {
    const double x = i * field;
    const QString label = QString::fromUtf8(labels[i]);
    const double labelMm = textMm(label, kFieldPoints) + 2;
    sheet.texts.push_back({label, QRectF(x, 10, labelMm, 8), kFieldPoints});
    sheet.lines.push_back({QLineF(x + labelMm, 17, x + field - 5, 17), 0.25});
    if (i == 0 && !heading.child.isEmpty())
      sheet.texts.push_back({heading.child, QRectF(x + labelMm + 1, 10, field - labelMm - 6, 8),
                             kFieldPoints, Qt::black, Qt::AlignLeft | Qt::AlignVCenter, false,
                             true});
  }
  sheet.lines.push_back({QLineF(0, kHeadingMm - 3, width, kHeadingMm - 3), 0.4});
}

// One question in a box of the rows form: its number, its text, the answer's line.
void addRowQuestion(Sheet& sheet, QRectF box, int number, const QString& question,
                    const QString& answer, bool key, double points = kQuestionPoints,
                    double answerRoom = kAnswerRoomMm) {
  const double numberMm = textMm(QStringLiteral("40."), points) + 1.5;
  const double baseline = box.top() + box.height() * 0.7;
  const double textH = points * kPointMm * 1.5;
  sheet.texts.push_back({numberText(number), QRectF(box.left(), baseline - textH, numberMm, textH),
                         points * 0.7, kNumberInk, Qt::AlignLeft | Qt::AlignBottom});
  const double questionMm = textMm(question, points);
  const double x = box.left() + numberMm;
  sheet.texts.push_back({question, QRectF(x, baseline - textH, questionMm + 2, textH), points,
                         Qt::black, Qt::AlignLeft | Qt::AlignBottom});
  const double lineFrom = x + questionMm + 1.5;
  const double lineTo = std::min(box.right() - 2, lineFrom + answerRoom);
  sheet.lines.push_back({QLineF(lineFrom, baseline + 0.8, lineTo, baseline + 0.8), 0.25});
  if (key && !answer.isEmpty())
    sheet.texts.push_back({answer, QRectF(lineFrom, baseline - textH, lineTo - lineFrom, textH),
                           points, Qt::black, Qt::AlignHCenter | Qt::AlignBottom});
}

// The pages of one paper in the rows form.
void rowSheets(std::vector<Sheet>& out, const WorksheetPaper& paper, bool key, QSizeF area) {
  const double numberMm = textMm(QStringLiteral("40."), kQuestionPoints) + 1.5;
  double widest = 0;
  for (const QString& q : paper.questions) widest = std::max(widest, textMm(q, kQuestionPoints));
  const double need = numberMm + widest + 1.5 + kAnswerRoomMm + kColumnGapMm;
  const int fit = static_cast<int>((area.height() - kHeadingMm) / kLeastRowMm);
  const int count = static_cast<int>(paper.questions.size());
  // Two columns, or as many as one page needs (40 fit in two); long questions set smaller
  // rather than a paper split over pages.
  const int usedCols = std::clamp((count + fit - 1) / fit, 2, kMostColumns);
  const double scale = std::min(1.0, (area.width() + kColumnGapMm) / usedCols / need);
  const int rowsNeeded = (count + usedCols - 1) / usedCols;
  const int rowsPerPage = std::max(1, std::min(fit, rowsNeeded));
  const double rowMm =
      std::min(kMostRowMm, (area.height() - kHeadingMm) / std::max(1, rowsPerPage));
  const double colMm = area.width() / usedCols;
  const int perPage = rowsPerPage * usedCols;
  for (int first = 0; first < count || first == 0; first += perPage) {
    Sheet sheet;
    addHeading(sheet, paper.heading, key, area.width());
    for (int i = first; i < std::min(count, first + perPage); ++i) {
      const int at = i - first;
      const QRectF box(at % usedCols * colMm, kHeadingMm + at / usedCols * rowMm, colMm, rowMm);
      addRowQuestion(sheet, box, i + 1, paper.questions[i], paper.answers.value(i), key,
                     kQuestionPoints * scale, kAnswerRoomMm * scale);
    }
    out.push_back(std::move(sheet));
    if (count == 0) break;
  }
}

// --- 竖式 ---------------------------------------------------------------------------------

QSizeF figureMm(const vertical::Figure& f) {
  double h = 0;
  for (const bool small : f.smallRows) h += small ? kSmallRowMm : kRowMm;
  return {f.cols * kCellMm, h};
}

struct VerticalBox {
  vertical::Working work;
  QSizeF mm;  // the box it needs, its number and question line included
};

VerticalBox verticalBox(const QString& question, double areaWidth) {
  VerticalBox box{vertical::workOf(question.toStdString()), {}};
  double width = 0;
  double height = 0;
  for (const vertical::Figure& f : box.work.steps) {
    const QSizeF s = figureMm(f);
    width += (width > 0 ? kFigureGapMm : 0) + s.width();
    height = std::max(height, s.height());
  }
  // Too wide for the page, or not for columns: on its line with room under it.
  if (box.work.steps.empty() || width + kBoxPaddingMm > areaWidth) {
    box.work.steps.clear();
    height = kLineFormRoomMm;
    width = 0;
  }
  const double lineWidth =
      textMm(QStringLiteral("40.") + question, kVerticalQuestionPoints) + kVerticalAnswerRoomMm;
  box.mm = QSizeF(std::max(width + kCellMm, lineWidth) + kBoxPaddingMm,
                  kQuestionLineMm + height + kBoxPaddingMm);
  return box;
}

QColor inkColor(vertical::Ink ink) {
  return ink == vertical::Ink::kWorking ? kWorkingInk : QColor(Qt::black);
}

void addFigure(Sheet& sheet, const vertical::Figure& f, QPointF at, bool key) {
  std::vector<double> tops;
  double y = at.y();
  for (const bool small : f.smallRows) {
    tops.push_back(y);
    y += small ? kSmallRowMm : kRowMm;
  }
  auto rowHeight = [&](int r) {
    return f.smallRows[static_cast<std::size_t>(r)] ? kSmallRowMm : kRowMm;
  };
  for (const vertical::Glyph& g : f.glyphs) {
    if (!key && g.ink != vertical::Ink::kGiven) continue;
    const bool small = f.smallRows[static_cast<std::size_t>(g.row)];
    const QRectF cell(at.x() + g.col * kCellMm, tops[static_cast<std::size_t>(g.row)], kCellMm,
                      rowHeight(g.row));
    sheet.texts.push_back({QString::fromStdString(g.text), cell,
                           small ? kSmallPoints : kDigitPoints, inkColor(g.ink), Qt::AlignCenter});
  }
  for (const vertical::Rule& r : f.rules) {
    if (!key && r.ink != vertical::Ink::kGiven) continue;
    const double ry = tops[static_cast<std::size_t>(r.row)] + rowHeight(r.row);
    sheet.lines.push_back({QLineF(at.x() + r.from * kCellMm, ry, at.x() + (r.to + 1) * kCellMm, ry),
                           0.3, inkColor(r.ink)});
  }
  if (f.bracket.row >= 0) {
    // 厂: the bar over the dividend, the stroke bending down past the divisor's side.
    const double top = tops[static_cast<std::size_t>(f.bracket.row)] + 0.6;
    const double bottom = top + kRowMm - 0.6;
    const double left = at.x() + (f.bracket.from + 0.75) * kCellMm;
    sheet.lines.push_back({QLineF(left, top, at.x() + (f.bracket.to + 1) * kCellMm, top), 0.3});
    const double mid = top + (bottom - top) * 0.55;
    sheet.lines.push_back({QLineF(left, top, left - 0.4, mid), 0.3});
    sheet.lines.push_back({QLineF(left - 0.4, mid, left - 1.6, bottom), 0.3});
  }
}

void addVerticalQuestion(Sheet& sheet, QRectF box, int number, const QString& question,
                         const QString& answer, const vertical::Working& work, bool key) {
  // The question on its line, as in the rows form, then its 竖式 side by side in working order.
  addRowQuestion(sheet, QRectF(box.left(), box.top(), box.width(), kQuestionLineMm), number,
                 question, answer, key, kVerticalQuestionPoints, kVerticalAnswerRoomMm);
  double x = box.left() + kCellMm;
  for (const vertical::Figure& f : work.steps) {
    addFigure(sheet, f, QPointF(x, box.top() + kQuestionLineMm + 1), key);
    x += figureMm(f).width() + kFigureGapMm;
  }
}

void verticalSheets(std::vector<Sheet>& out, const WorksheetPaper& paper, bool key, QSizeF area) {
  std::vector<VerticalBox> boxes;
  std::vector<double> widths;
  for (const QString& q : paper.questions) {
    boxes.push_back(verticalBox(q, area.width()));
    widths.push_back(boxes.back().mm.width());
  }
  // The columns are set by the usual width (the median), so they line up down the page; a wider
  // question takes as many columns as it needs. Each row of questions is as tall as its tallest,
  // and a row that does not fit goes on the next page whole.
  int cols = 1;
  if (!widths.empty()) {
    std::vector<double> sorted = widths;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    cols = std::clamp(static_cast<int>(area.width() / sorted[sorted.size() / 2]), 1, kMostColumns);
  }
  const double colMm = area.width() / cols;
  auto spanOf = [&](std::size_t i) {
    return std::clamp(static_cast<int>(std::ceil(widths[i] / colMm - 1e-9)), 1, cols);
  };
  const std::size_t count = paper.questions.size();
  Sheet sheet;
  addHeading(sheet, paper.heading, key, area.width());
  double y = kHeadingMm;
  for (std::size_t first = 0; first < count;) {
    // The questions of this row, in order, as many as fit across.
    std::size_t last = first;
    int used = 0;
    double rowMm = 0;
    while (last < count && used + spanOf(last) <= cols) {
      used += spanOf(last);
      rowMm = std::max(rowMm, boxes[last].mm.height());
      ++last;
    }
    if (y + rowMm > area.height() && y > kHeadingMm) {
      out.push_back(std::move(sheet));
      sheet = Sheet();
      addHeading(sheet, paper.heading, key, area.width());
      y = kHeadingMm;
    }
    int at = 0;
    for (std::size_t i = first; i < last; ++i) {
      const QRectF box(at * colMm, y, spanOf(i) * colMm, rowMm);
      addVerticalQuestion(sheet, box, static_cast<int>(i) + 1,
                          paper.questions[static_cast<qsizetype>(i)],
                          paper.answers.value(static_cast<qsizetype>(i)), boxes[i].work, key);
      at += spanOf(i);
    }
    y += rowMm;
    first = last;
  }
  out.push_back(std::move(sheet));
}

}  // namespace

std::vector<Sheet> worksheetSheets(const std::vector<WorksheetPaper>& papers, WorksheetForm form,
                                   bool key, QSizeF areaMm) {
  std::vector<Sheet> sheets;
  for (const WorksheetPaper& paper : papers) {
    if (form == WorksheetForm::kVertical)
      verticalSheets(sheets, paper, key, areaMm);
    else
      rowSheets(sheets, paper, key, areaMm);
  }
  return sheets;
}
