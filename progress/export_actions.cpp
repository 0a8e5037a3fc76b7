/*
 * Makes the two export buttons and carries out both exports; no click is connected to them here.
 * Either export asks for a file name, builds the bytes and hands them to writeExportFile with the
 * log's record files, names it must not create. A refusal or a failed write leaves as a
 * std::runtime_error with a message for the user, so callers need to catch it.
 */
#include "export_actions.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <stdexcept>

#include "csv_export.h"
#include "export_file.h"
#include "named_button.h"

namespace {

const QString kExportCsv = QStringLiteral("导出 CSV");
const QString kSaveChart = QStringLiteral("保存图表");
const QString kCsvFilter = QStringLiteral("CSV 文件 (*.csv)");
const QString kPngFilter = QStringLiteral("PNG 图片 (*.png)");
const QString kCsvName = QStringLiteral("成绩册.csv");
const QString kPngName = QStringLiteral("成绩图表.png");
const QString kCannotSave = QStringLiteral("无法保存图表到 %1。");

const QString kChildsName = QStringLiteral("%1-%2");

// Beside the log, with the child's name before it, so two children's exports never share a name.
QString besideTheLog(const QString& logPath, const QString& childName, const QString& name) {
  // Name and file go into one arg call, so a %1 or %2 inside a child's name is not taken for a
  // placeholder.
  return QDir(QFileInfo(logPath).absolutePath())
      .filePath(childName.isEmpty() ? name : kChildsName.arg(childName, name));
}

}  // namespace

ExportActions::ExportActions(QWidget* parent, SaveFileName saveFileName)
    : parent_(parent),
      saveFileName_(std::move(saveFileName)),
      csvButton_(makeButton(parent, QStringLiteral("exportCsvButton"), kExportCsv)),
      chartButton_(makeButton(parent, QStringLiteral("saveChartButton"), kSaveChart)) {}

QString ExportActions::fileName(const QString& title, const QString& suggested,
                                const QString& filter) const {
  // A saveFileName_ given by the caller replaces Qt's dialog and is not told the title.
  return saveFileName_ ? saveFileName_(parent_, suggested, filter)
                       : QFileDialog::getSaveFileName(parent_, title, suggested, filter);
}

void ExportActions::exportCsv(const QString& logPath, const QString& childName,
                              const LogContents& log, const std::vector<int>& rows,
                              const KeptDetails* kept) {
  const QString file = fileName(kExportCsv, besideTheLog(logPath, childName, kCsvName), kCsvFilter);
  // The user cancelled; no CSV has been built yet.
  if (file.isEmpty()) return;
  writeExportFile(file, papersCsv(log, rows, kept), recordFiles(logPath));
}

void ExportActions::saveChart(const QString& logPath, const QString& childName, QWidget* chart) {
  const QString file = fileName(kSaveChart, besideTheLog(logPath, childName, kPngName), kPngFilter);
  if (file.isEmpty()) return;
  // Saved as an export is: over nothing but an export of ours.
  const QByteArray png = chartPng(chart->grab().toImage());
  // An empty result means the picture could not be encoded. Stopping here keeps a chart saved
  // earlier from being replaced by an empty file.
  if (png.isEmpty()) throw std::runtime_error(kCannotSave.arg(file).toStdString());
  writeExportFile(file, png, recordFiles(logPath));
}
