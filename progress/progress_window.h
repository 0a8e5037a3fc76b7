// 算灵宝成绩册: the progress book. Reads the exercise log and shows its papers as a table and a
// chart; reprints a paper, prints its answer key, exports the table. Never writes the log.
#pragma once

#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "export_actions.h"
#include "kept_match.h"
#include "line_device.h"
#include "log_reader.h"
#include "progress_title.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QHBoxLayout;
class AnswerDetailsView;
class FactMapTab;
class ChildPaperActions;
class ClassLinkAction;
class FamilyActions;
class LogSource;
class MistakeBookTab;
class PaperRangeFilter;
class PaperTableModel;
class PasswordAction;
class PrintActions;
class ReportAction;
class ProgressChart;
class SetAsideAction;

// What the window asks of the system, so tests can stand in for the printer, the file dialogs,
// the review program and the clock.
struct ProgressHooks {
  std::function<std::unique_ptr<LineDevice>()> printers;  // empty: Qt's print dialog
  // Both return an empty name when the user cancels; empty: the file dialogs.
  std::function<QString(QWidget* parent, const QString& start)> openFileName;
  ExportActions::SaveFileName saveFileName;
  // 算灵宝 for "练习错题"; empty: the suanlingbao beside this program, else the one on the PATH.
  QString reviewProgram;
  // What the mistake book, the fact map and the 全家 tab count from; empty: the system clock.
  std::function<std::chrono::system_clock::time_point()> now;
  // The teacher's line for 加入班级…; empty: a dialog asks for it.
  std::function<QString(QWidget* parent)> askClassLine;
};

// The window composes its parts: the log source, the papers' table and chart, the details, the
// mistake book and the fact map, the family, and the print, export, password and child's paper
// actions; it lays them out and wires them.
class ProgressWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressWindow(ProgressHooks hooks = {}, QWidget* parent = nullptr);
  ~ProgressWindow() override;

  // Reads the file (in the background) and watches it from then on.
  void openLog(const QString& path);
  [[nodiscard]] const QString& logPath() const;
  [[nodiscard]] bool loading() const;

  // The paper in the selected row, or -1.
  [[nodiscard]] int selectedPaper() const;
  void selectPaper(int paper);
  // The selected paper unless it is set aside: the chart marks only papers it draws.
  [[nodiscard]] int selectedCountedPaper() const;

  // At start: with no children yet and ~/题目.txt there, asks whether it is the first child's.
  void offerFirstChild();

 signals:
  void logShown();  // a read has finished and its papers are on screen

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void buildControls();
  void wire();
  void showLog(std::shared_ptr<const LogContents> log, std::shared_ptr<const KeptDetails> kept);
  void refreshView();  // the chart and the summary after the range or the papers changed
  void updateButtons();
  void showDetails();                                  // the selected paper's kept answers
  [[nodiscard]] std::vector<int> rowsInView() const;   // in time order
  [[nodiscard]] std::vector<int> rowsAsShown() const;  // in the table's order
  // The 错题本 and 熟练度 tabs from the answer store beside the log, as they stand now.
  void showMistakesAndFacts();
  void chooseLog();
  [[nodiscard]] QString logFolder() const;  // empty before a log is opened
  // The folder of the log shown, for what reads or writes beside the log; throws, naming the
  // child, when the folder is missing, so nothing is read or written in its place.
  [[nodiscard]] QString usableFolder() const;
  // What the window says for a log whose folder is missing; empty while it is there.
  [[nodiscard]] QString missingFolder() const;

  ProgressHooks hooks_;
  std::shared_ptr<const LogContents> log_;
  std::shared_ptr<const KeptDetails> kept_;  // the answer store beside the log
  LogSource* source_;
  PaperTableModel* model_;
  PaperRangeFilter* filter_;

  QPushButton* openButton_ = nullptr;
  QPushButton* classButton_ = nullptr;  // 班级…: the class book of a teacher
  QComboBox* rangeBox_ = nullptr;
  QCheckBox* handedInBox_ = nullptr;
  std::unique_ptr<PrintActions> printing_;
  std::unique_ptr<ExportActions> exports_;
  std::unique_ptr<PasswordAction> password_;
  std::unique_ptr<SetAsideAction> setAside_;
  std::unique_ptr<ReportAction> report_;  // 每周报告…
  ChildPaperActions* childPapers_ = nullptr;
  QPushButton* marksButton_ = nullptr;  // 录入纸上的成绩…
  ClassLinkAction* classLink_ = nullptr;
  QLabel* fileLabel_ = nullptr;
  QLabel* messageLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QLabel* summaryLabel_ = nullptr;
  ProgressChart* chart_ = nullptr;
  QTableView* table_ = nullptr;
  AnswerDetailsView* details_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  MistakeBookTab* mistakeTab_ = nullptr;
  FactMapTab* factTab_ = nullptr;

  // The family: the child switcher, the 全家 tab and its dialogs.
  void buildFamily(QHBoxLayout* buttons);
  [[nodiscard]] QSize firstRoom() const;
  [[nodiscard]] QString shownChildName() const;  // empty: the log is no child's
  FamilyActions* family_ = nullptr;
};
