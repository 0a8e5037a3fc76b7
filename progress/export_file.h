// Where an export may be written: the one rule every export follows (--csv, --answers-csv,
// --mistakes-csv, --report, 导出 CSV, 保存图表, 每周报告). An existing file is replaced only when
// it is an export of ours, known by its first bytes (a report PDF by the Creator it starts with);
// every other file, whatever its name, folder or links, is left as it is. Nothing here knows the
// family's file names, so none can be missed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QImage;

// The files of a folder's records: the log, 题目.txt beside it, the answer store and the store's
// -wal, -shm and -journal. A name not there yet that leads to one of them is refused too.
[[nodiscard]] QStringList recordFiles(const QString& log);

// The picture as a PNG that says it is our chart, so a later save may replace it.
[[nodiscard]] QByteArray chartPng(const QImage& image);

// Why an export must not be written to `out`, one Chinese sentence, or empty when it may. It may
// when `out` is not there yet (nor is it a link leading nowhere, a name leading to one of the
// records, or a side file SQLite would take for part of a database beside it), or when it is,
// after its links, a regular file we can read that starts as one of our CSVs, charts or reports
// does.
[[nodiscard]] QString exportRefusal(const QString& out, const QStringList& records);

// Writes the bytes to a new file, or replaces one of ours through a new file renamed over it,
// keeping its mode and owner; throws std::runtime_error with the reason.
void writeExportFile(const QString& path, const QByteArray& bytes, const QStringList& records);
