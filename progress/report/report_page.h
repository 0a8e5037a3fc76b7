// The weekly report drawn on one A4 page: the same drawing for the printer and for the PDF file.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QRectF>
#include <QString>

#include "weekly_figures.h"

class QPainter;

// What the report's PDF says of itself (Creator), so a later save may replace it.
inline constexpr const char* kReportCreator = "suanlingbao-progress";

// "每周报告 · 小明 · 2024年3月4日—3月10日": the title of the page, the print job and the PDF.
[[nodiscard]] QString weeklyReportTitle(const WeeklyFigures& figures, const QString& child);

// The page in points within `area` (see PageDrawing); `made` is the day it is printed on.
void paintWeeklyReport(QPainter& painter, const QRectF& area, const WeeklyFigures& figures,
                       const QString& child, QDate made);

// The page as a PDF file of ours: A4, 15 mm margins, titled and marked as the book's.
[[nodiscard]] QByteArray weeklyReportPdf(const WeeklyFigures& figures, const QString& child,
                                         QDate made);
