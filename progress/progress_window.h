// 算灵宝成绩册: the progress book. Reads the exercise log and shows its papers as a table and a
// chart; reprints a paper, prints its answer key, exports the table. Never writes the log.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "kept_match.h"
#include "line_device.h"
#include "log_reader.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class AnswerDetailsView;
class FactMapTab;
class FamilyActions;
class QHBoxLayout;
class LiveReload;
class LogLoader;
class MistakeBookTab;
class PaperRangeFilter;
class PaperTableModel;
class ProgressChart;

inline const QString kProgressTitle = QStringLiteral("算灵宝成绩册");

// What the window asks of the system, so tests can stand in for the printer and the file dialogs.
struct ProgressHooks {
  std::function<std::unique_ptr<LineDevice>()> printers;  // empty: Qt's print dialog
  // Both return an empty name when the user cancels; empty: the file dialogs.
  std::function<QString(QWidget* parent, const QString& start)> openFileName;
  std::function<QString(QWidget* parent, const QString& suggested, const QString& filter)>
      saveFileName;
  // 算灵宝 for "练习错题"; empty: the suanlingbao beside this program, else the one on the PATH.
  QString reviewProgram;
  // The family tab's clock; empty: the system clock.
  std::function<std::chrono::system_clock::time_point()> now;
};

class ProgressWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressWindow(ProgressHooks hooks = {}, QWidget* parent = nullptr);
  ~ProgressWindow() override;

  // Reads the file (in the background) and watches it from then on.
  void openLog(const QString& path);
  [[nodiscard]] const QString& logPath() const { return path_; }
  [[nodiscard]] bool loading() const;

  // The log file to start with: the folder (or file) named on the command line, else 题目.txt in
  // the current folder, else the file last opened, else 题目.txt in the current folder.
  [[nodiscard]] static QString startFile(const QString& argument);
  // The log a name stands for, as relative as the name: a folder stands for the log in it,
  // unless the folder itself has the log's name; then it is taken as the log, and the reader
  // says that it is a folder.
  [[nodiscard]] static QString logFileFor(const QString& given);

  // The paper in the selected row, or -1.
  [[nodiscard]] int selectedPaper() const;
  void selectPaper(int paper);

  // At start: with no children yet and ~/题目.txt there, asks whether it is the first child's.
  void offerFirstChild();

 signals:
  void logShown();  // a read has finished and its papers are on screen

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void buildControls();
  void wire();
  void showLog(const QString& path, std::shared_ptr<const LogContents> log,
               std::shared_ptr<const KeptDetails> kept);
  void refreshView();  // the chart and the summary after the range or the papers changed
  void updateButtons();
  void showDetails();                                  // the selected paper's kept answers
  [[nodiscard]] std::vector<int> rowsInView() const;   // in time order
  [[nodiscard]] std::vector<int> rowsAsShown() const;  // in the table's order
  // The device for a print job, through Qt's print dialog; null when the user cancels it.
  [[nodiscard]] std::unique_ptr<LineDevice> printer(const QString& jobName);

  void chooseLog();
  void reprintPaper();
  void printAnswers();
  void exportCsv();
  void saveChart();
  // The 错题本 and 熟练度 tabs from the answer store beside the log, as they stand now.
  void showKeptAnswers();
  void practiceMistakes();
  void printMistakes();
  void printMistakeAnswers();
  void changePassword();

  ProgressHooks hooks_;
  QString path_;
  std::shared_ptr<const LogContents> log_;
  std::shared_ptr<const KeptDetails> kept_;  // the answer store beside the log
  LogLoader* loader_;
  PaperTableModel* model_;
  PaperRangeFilter* filter_;
  LiveReload* reload_;
  QTimer progressDelay_;

  QPushButton* openButton_ = nullptr;
  QComboBox* rangeBox_ = nullptr;
  QCheckBox* handedInBox_ = nullptr;
  QPushButton* reprintButton_ = nullptr;
  QPushButton* answerKeyButton_ = nullptr;
  QPushButton* exportCsvButton_ = nullptr;
  QPushButton* saveChartButton_ = nullptr;
  QPushButton* passwordButton_ = nullptr;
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
  FamilyActions* family_ = nullptr;
};
