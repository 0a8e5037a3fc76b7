// The printed 错题卷 and its key: the due mistakes as a worksheet under a heading that names the
// day and the child. The key has the same heading and layout with the answers filled in, so it
// matches its sheet.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "line_device.h"
#include "worksheet.h"

// "错题复习 · 2026年12月29日": the title of the sheet and of its key.
[[nodiscard]] QString mistakePaperTitle(QDate day);

void printMistakePaper(LineDevice& device, const QStringList& questions, QDate day,
                       const QString& child);
// answers[i] belongs to questions[i].
void printMistakeAnswerKey(LineDevice& device, const QStringList& questions,
                           const QStringList& answers, QDate day, const QString& child);
