// "导出 CSV" and "保存图表": the table's rows as a CSV file and the chart as a PNG picture, each
// saved where the user says, beside the log by default, and never over a file that is not an
// export of ours.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "kept_match.h"
#include "log_reader.h"

class QPushButton;
class QWidget;

class ExportActions {
 public:
  // Returns an empty name when the user cancels.
  using SaveFileName =
      std::function<QString(QWidget* parent, const QString& suggested, const QString& filter)>;

  // saveFileName: empty: Qt's save dialog over parent.
  ExportActions(QWidget* parent, SaveFileName saveFileName);

  [[nodiscard]] QPushButton* csvButton() const { return csvButton_; }
  [[nodiscard]] QPushButton* chartButton() const { return chartButton_; }

  // The rows are indexes into log.papers in the table's order. The names suggested carry the
  // child's name when the log is a child's (childName not empty): 小明-成绩册.csv.
  void exportCsv(const QString& logPath, const QString& childName, const LogContents& log,
                 const std::vector<int>& rows, const KeptDetails* kept);
  void saveChart(const QString& logPath, const QString& childName, QWidget* chart);

 private:
  [[nodiscard]] QString fileName(const QString& title, const QString& suggested,
                                 const QString& filter) const;

  QWidget* parent_;
  SaveFileName saveFileName_;
  QPushButton* csvButton_;
  QPushButton* chartButton_;
};
