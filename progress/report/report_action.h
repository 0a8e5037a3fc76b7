// 每周报告…: a child's week on one A4 page, printed or saved as a PDF. The dialog chooses the week
// (this week first) and what to do with the page.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "export_actions.h"
#include "kept_match.h"
#include "line_device.h"
#include "log_reader.h"

class QPushButton;
class QWidget;

class ReportAction {
 public:
  using Now = std::function<std::chrono::system_clock::time_point()>;
  using Printer = std::function<std::unique_ptr<LineDevice>(const QString& jobName)>;

  // now: empty: the system clock; printer: a device per job, null when cancelled.
  ReportAction(QWidget* parent, Now now, Printer printer, ExportActions::SaveFileName saveFileName);

  [[nodiscard]] QPushButton* button() const { return button_; }

  // The dialog over the records shown; child names the page (the folder's name when empty).
  void showDialog(const QString& logPath, const QString& child,
                  std::shared_ptr<const LogContents> log, std::shared_ptr<const KeptDetails> kept);

 private:
  QWidget* parent_;
  Now now_;
  Printer printer_;
  ExportActions::SaveFileName saveFileName_;
  QPushButton* button_;
};
