#include "progress_window.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "answer_details_view.h"
#include "answer_store.h"
#include "child_switcher.h"
#include "child_paper_actions.h"
#include "csv_export.h"
#include "error_guard.h"
#include "fact_map_tab.h"
#include "family_actions.h"
#include "family_view.h"
#include "live_reload.h"
#include "log_loader.h"
#include "log_messages.h"
#include "mistake_paper.h"
#include "mistake_tab.h"
#include "paper_table_model.h"
#include "paper_texts.h"
#include "password_dialog.h"
#include "printed_paper.h"
#include "printer_line_device.h"
#include "progress_chart.h"
#include "question_eval.h"
#include "review_program.h"
#include "summary.h"

namespace {

const QString kLogName = QString::fromUtf8(kLogFileName.data(), kLogFileName.size());
const QString kLastFileKey = QStringLiteral("lastFile");
const QString kOpen = QStringLiteral("打开…");
const QString kReprint = QStringLiteral("重印试卷");
const QString kAnswerKey = QStringLiteral("打印答案");
const QString kExportCsv = QStringLiteral("导出 CSV");
const QString kSaveChart = QStringLiteral("保存图表");
const QString kHandedInOnly = QStringLiteral("只看交了的试卷");
const QString kChangePassword = QStringLiteral("修改密码…");
const QString kPasswordStored =
    QStringLiteral("新密码已保存。算灵宝下次按“看答案”时就要输入新密码。");
// What a screen reader says for the table and the chart; the chart's description is the summary.
const QString kTableName = QStringLiteral("试卷列表");
const QString kChartName = QStringLiteral("成绩和每题用时图");
const QString kRanges[] = {QStringLiteral("最近 7 天"), QStringLiteral("最近 30 天"),
                           QStringLiteral("全部")};
const QString kOpenTitle = QStringLiteral("打开练习记录");
const QString kLogFilter = QStringLiteral("练习记录 (*.txt);;所有文件 (*)");
const QString kCsvFilter = QStringLiteral("CSV 文件 (*.csv)");
const QString kPngFilter = QStringLiteral("PNG 图片 (*.png)");
const QString kCsvName = QStringLiteral("成绩册.csv");
const QString kPngName = QStringLiteral("成绩图表.png");
const QString kStoreProblem = QStringLiteral("：");
const QString kFileLabel = QStringLiteral("练习记录：%1");
const QString kCannotSave = QStringLiteral("无法保存图表到 %1。");
const QString kAnswerJob = QStringLiteral("算灵宝 答案");
const QString kPapersTab = QStringLiteral("试卷");
const QString kMistakesTab = QStringLiteral("错题本");
const QString kFactsTab = QStringLiteral("熟练度");
const QString kNoStoreYet =
    QStringLiteral("还没有答题记录：在算灵宝里交卷后，这里会列出做错的题。");
const QString kNoReviewProgram = QStringLiteral(
    "无法启动错题复习：找不到算灵宝（suanlingbao），它不在成绩册旁边，也不在 PATH 里。");
const QString kCannotStartReview = QStringLiteral("无法启动错题复习（%1）：%2");
const QString kMistakesJob = QStringLiteral("算灵宝 错题卷");
const QString kMistakeAnswersJob = QStringLiteral("算灵宝 错题答案");
constexpr int kProgressDelayMs = 200;  // loads quicker than this show no progress bar
constexpr int kProgressSteps = 1000;
constexpr int kRowHeight = 22;
const QColor kWarningOnLight(0xa0, 0x30, 0x00);
const QColor kWarningOnDark(0xff, 0xa0, 0x70);

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}

// A warning reads on any desktop theme: dark red on a light window, light orange on a dark one.
void colourAsWarning(QLabel* label) {
  const bool darkTheme = label->parentWidget()->palette().color(QPalette::Window).lightness() < 128;
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, darkTheme ? kWarningOnDark : kWarningOnLight);
  label->setPalette(p);
}

QStringList toQStrings(const std::vector<std::string>& texts) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& t : texts) list << QString::fromStdString(t);
  return list;
}

}  // namespace

ProgressWindow::ProgressWindow(ProgressHooks hooks, QWidget* parent)
    : QWidget(parent),
      hooks_(std::move(hooks)),
      log_(std::make_shared<LogContents>()),
      kept_(std::make_shared<KeptDetails>()),
      loader_(new LogLoader(this)),
      model_(new PaperTableModel(this)),
      filter_(new PaperRangeFilter(this)),
      reload_(new LiveReload(this)) {
  setObjectName(QStringLiteral("ProgressWindow"));
  setWindowTitle(kProgressTitle);
  filter_->setSourceModel(model_);
  progressDelay_.setSingleShot(true);
  progressDelay_.setInterval(kProgressDelayMs);
  buildControls();
  wire();
  updateButtons();
  resize(1000, 720);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::changeEvent(QEvent* event) {
  // The desktop's theme changed under the window.
  if (event->type() == QEvent::PaletteChange) colourAsWarning(messageLabel_);
  QWidget::changeEvent(event);
}

void ProgressWindow::buildControls() {
  openButton_ = makeButton(this, QStringLiteral("openButton"), kOpen);
  rangeBox_ = new QComboBox(this);
  rangeBox_->setObjectName(QStringLiteral("rangeBox"));
  for (const QString& range : kRanges) rangeBox_->addItem(range);
  rangeBox_->setCurrentIndex(static_cast<int>(PaperRange::kAll));
  handedInBox_ = new QCheckBox(kHandedInOnly, this);
  handedInBox_->setObjectName(QStringLiteral("handedInOnlyBox"));
  reprintButton_ = makeButton(this, QStringLiteral("reprintButton"), kReprint);
  answerKeyButton_ = makeButton(this, QStringLiteral("answerKeyButton"), kAnswerKey);
  exportCsvButton_ = makeButton(this, QStringLiteral("exportCsvButton"), kExportCsv);
  saveChartButton_ = makeButton(this, QStringLiteral("saveChartButton"), kSaveChart);
  passwordButton_ = makeButton(this, QStringLiteral("passwordButton"), kChangePassword);

  fileLabel_ = new QLabel(this);
  fileLabel_->setObjectName(QStringLiteral("fileLabel"));
  fileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  messageLabel_ = new QLabel(this);
  messageLabel_->setObjectName(QStringLiteral("messageLabel"));
  messageLabel_->setWordWrap(true);
  colourAsWarning(messageLabel_);
  messageLabel_->hide();
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("loadProgress"));
  progressBar_->setRange(0, kProgressSteps);
  progressBar_->hide();
  summaryLabel_ = new QLabel(this);
  summaryLabel_->setObjectName(QStringLiteral("summaryLabel"));
  summaryLabel_->setWordWrap(true);

  chart_ = new ProgressChart(this);
  chart_->setObjectName(QStringLiteral("chartView"));
  chart_->setAccessibleName(kChartName);
  chart_->setMinimumHeight(220);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("paperTable"));
  table_->setAccessibleName(kTableName);
  table_->setModel(filter_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->setSortingEnabled(true);
  table_->sortByColumn(kDateColumn, Qt::DescendingOrder);  // the newest paper first
  table_->verticalHeader()->hide();
  // Fixed row heights keep a table of 100,000 papers as quick as one of ten.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  table_->horizontalHeader()->setStretchLastSection(true);
  // Every column on screen at the window's width; the date and the longest title get more.
  table_->horizontalHeader()->setDefaultSectionSize(80);
  table_->setColumnWidth(kDateColumn, 190);
  table_->setColumnWidth(kDigitsPerMinuteColumn, 110);
  details_ = new AnswerDetailsView(this);
  details_->setObjectName(QStringLiteral("answerDetails"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(openButton_);
  buttons->addWidget(rangeBox_);
  buttons->addWidget(handedInBox_);
  buttons->addStretch(1);
  buttons->addWidget(reprintButton_);
  buttons->addWidget(answerKeyButton_);
  buttons->addWidget(exportCsvButton_);
  buttons->addWidget(saveChartButton_);
  buttons->addWidget(passwordButton_);
  // 出题设置… and 打印一叠试卷… for the child whose folder holds the log shown.
  auto* childPapers = new ChildPaperActions(
      this, [this] { return path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath(); },
      [this](const QString& job) { return printer(job); });
  buttons->addWidget(childPapers->settingsButton());
  buttons->addWidget(childPapers->stackButton());

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(chart_);
  splitter->addWidget(table_);
  splitter->addWidget(details_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  splitter->setStretchFactor(2, 2);
  splitter->setSizes({260, 200, 260});
  splitter->setChildrenCollapsible(false);

  auto* papers = new QWidget(this);
  papers->setObjectName(QStringLiteral("paperTab"));
  auto* papersLayout = new QVBoxLayout(papers);
  papersLayout->setContentsMargins(0, 0, 0, 0);
  papersLayout->addWidget(summaryLabel_);
  papersLayout->addWidget(splitter, 1);
  mistakeTab_ = new MistakeBookTab(this);
  factTab_ = new FactMapTab(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("progressTabs"));
  tabs_->addTab(papers, kPapersTab);
  tabs_->addTab(mistakeTab_, kMistakesTab);
  tabs_->addTab(factTab_, kFactsTab);
  buildFamily(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(fileLabel_);
  layout->addWidget(messageLabel_);
  layout->addWidget(progressBar_);
  layout->addWidget(tabs_, 1);
}

void ProgressWindow::wire() {
  connect(openButton_, &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { chooseLog(); }); });
  connect(reprintButton_, &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { reprintPaper(); }); });
  connect(answerKeyButton_, &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { printAnswers(); }); });
  connect(exportCsvButton_, &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { exportCsv(); }); });
  connect(passwordButton_, &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { changePassword(); }); });
  connect(saveChartButton_, &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { saveChart(); }); });
  connect(rangeBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    filter_->setRange(static_cast<PaperRange>(index));
    refreshView();
  });
  connect(handedInBox_, &QCheckBox::toggled, this, [this](bool only) {
    filter_->setHandedInOnly(only);
    refreshView();
  });
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    chart_->showSelected(selectedPaper());
    showDetails();
    updateButtons();
  });
  connect(chart_, &ProgressChart::paperClicked, this, [this](int paper) { selectPaper(paper); });
  connect(mistakeTab_, &MistakeBookTab::practiceRequested, this,
          [this] { runGuarded(this, [this] { practiceMistakes(); }); });
  connect(mistakeTab_, &MistakeBookTab::printPaperRequested, this,
          [this] { runGuarded(this, [this] { printMistakes(); }); });
  connect(mistakeTab_, &MistakeBookTab::printAnswersRequested, this,
          [this] { runGuarded(this, [this] { printMistakeAnswers(); }); });

  connect(loader_, &LogLoader::progress, this, [this](qint64 done, qint64 total) {
    progressBar_->setValue(total > 0 ? static_cast<int>(done * kProgressSteps / total) : 0);
  });
  connect(loader_, &LogLoader::loaded, this, &ProgressWindow::showLog);
  connect(&progressDelay_, &QTimer::timeout, this, [this] {
    if (loader_->busy()) progressBar_->show();
  });

  connect(reload_, &LiveReload::settled, this, [this] {
    reload_->keepPaper(*log_, selectedPaper());
    progressBar_->setValue(0);
    loader_->load(path_);
    progressDelay_.start();
  });
}

QString ProgressWindow::startFile(const QString& argument) {
  if (!argument.isEmpty()) return QFileInfo(logFileFor(argument)).absoluteFilePath();
  const QString here = QDir::current().absoluteFilePath(kLogName);
  if (QFileInfo::exists(here)) return here;
  const QString last = QSettings().value(kLastFileKey).toString();
  if (!last.isEmpty() && QFileInfo::exists(last)) return last;
  return here;
}

QString ProgressWindow::logFileFor(const QString& given) {
  const QFileInfo info(given);
  if (info.isDir() && info.fileName() != kLogName) return QDir(given).filePath(kLogName);
  return given;
}

void ProgressWindow::openLog(const QString& path) {
  path_ = QFileInfo(path).absoluteFilePath();
  fileLabel_->setText(kFileLabel.arg(QDir::toNativeSeparators(path_)));
  family_->showing(path_);
  reload_->watch(path_);
  progressBar_->setValue(0);
  loader_->load(path_);
  progressDelay_.start();
}

bool ProgressWindow::loading() const { return loader_->busy(); }

void ProgressWindow::showLog(const QString& path, std::shared_ptr<const LogContents> log,
                             std::shared_ptr<const KeptDetails> kept) {
  progressDelay_.stop();
  progressBar_->hide();
  if (path != path_) return;
  log_ = std::move(log);
  kept_ = std::move(kept);
  if (log_->problem == LogProblem::kNone) QSettings().setValue(kLastFileKey, path_);

  model_->setLog(log_, kept_);
  filter_->setRange(filter_->range());  // "the last 7 days" counted back from this read
  QStringList messages = logMessages(QDir::toNativeSeparators(path_), *log_);
  // A store that is there but cannot be read is said once; without one there is nothing to say.
  if (kept_->store.problem != StoreProblem::kNone && kept_->store.problem != StoreProblem::kNoStore)
    messages << QDir::toNativeSeparators(answerStoreBeside(path_)) + kStoreProblem +
                    QString::fromStdString(kept_->store.message);
  if (!kept_->store.notice.empty())
    messages << QDir::toNativeSeparators(answerStoreBeside(path_)) + kStoreProblem +
                    QString::fromStdString(kept_->store.notice);
  messageLabel_->setText(messages.join('\n'));
  messageLabel_->setVisible(!messages.isEmpty());
  refreshView();
  showDetails();
  showKeptAnswers();
  if (const int kept = reload_->keptPaper(*log_); kept >= 0) selectPaper(kept);
  updateButtons();
  emit logShown();
}

std::vector<int> ProgressWindow::rowsInView() const {
  std::vector<int> rows;
  const auto& papers = log_->papers;
  rows.reserve(papers.size());
  for (std::size_t i = 0; i < papers.size(); ++i)
    if (filter_->keeps(papers[i])) rows.push_back(static_cast<int>(i));
  // Usually in order already; a clock set back or a hand-edited date is put in its place.
  std::stable_sort(rows.begin(), rows.end(),
                   [&papers](int a, int b) { return papers[a].when < papers[b].when; });
  return rows;
}

std::vector<int> ProgressWindow::rowsAsShown() const {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(filter_->rowCount()));
  for (int r = 0; r < filter_->rowCount(); ++r)
    rows.push_back(filter_->mapToSource(filter_->index(r, 0)).row());
  return rows;
}

void ProgressWindow::refreshView() {
  const std::vector<int> rows = rowsInView();
  chart_->setPapers(log_, rows);
  chart_->showSelected(selectedPaper());
  summaryLabel_->setText(summaryText(summarize(*log_, rows)));
  chart_->setAccessibleDescription(summaryLabel_->text());
}

int ProgressWindow::selectedPaper() const {
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return -1;
  return filter_->mapToSource(rows.first()).row();
}

void ProgressWindow::selectPaper(int paper) {
  const QModelIndex index = filter_->mapFromSource(model_->index(paper, 0));
  if (!index.isValid()) return;
  table_->selectRow(index.row());
  table_->scrollTo(index);
}

void ProgressWindow::showDetails() {
  const int paper = selectedPaper();
  details_->showPaper(kept_->paperOf(paper), paper >= 0);
}

void ProgressWindow::updateButtons() {
  const bool selected = selectedPaper() >= 0;
  reprintButton_->setEnabled(selected);
  answerKeyButton_->setEnabled(selected);
  exportCsvButton_->setEnabled(!log_->papers.empty());
}

std::unique_ptr<LineDevice> ProgressWindow::printer(const QString& jobName) {
  if (hooks_.printers) return hooks_.printers();
  // Qt's print dialog: the printer, the copies, or a PDF file. No printer at all still leaves
  // the PDF file.
  auto chosen = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(chosen.get(), this);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  auto device = std::make_unique<PrinterLineDevice>(std::move(chosen));
  device->setJobName(jobName);
  return device;
}

void ProgressWindow::chooseLog() {
  const QString start = path_.isEmpty() ? QDir::currentPath() : QFileInfo(path_).absolutePath();
  const QString file = hooks_.openFileName
                           ? hooks_.openFileName(this, start)
                           : QFileDialog::getOpenFileName(this, kOpenTitle, start, kLogFilter);
  if (!file.isEmpty()) openLog(file);
}

void ProgressWindow::reprintPaper() {
  const int paper = selectedPaper();
  if (paper < 0) return;
  const LogPaper& p = log_->papers[static_cast<std::size_t>(paper)];
  const std::unique_ptr<LineDevice> device =
      printer(QString::fromUtf8(PrinterLineDevice::kJobName));
  if (!device) return;  // the dialog was cancelled
  printPaper(*device, printedPaperFont(), toQStrings(log_->questionsOf(p)), dateText(p));
}

void ProgressWindow::printAnswers() {
  const int paper = selectedPaper();
  if (paper < 0) return;
  const LogPaper& p = log_->papers[static_cast<std::size_t>(paper)];
  const std::vector<std::string> questions = log_->questionsOf(p);
  QStringList answers;
  for (const std::string& q : questions)
    answers << QString::fromStdString(answerOfQuestion(q).value_or(std::string()));
  const std::unique_ptr<LineDevice> device = printer(kAnswerJob);
  if (!device) return;  // the dialog was cancelled
  printAnswerKey(*device, printedPaperFont(), toQStrings(questions), answers, dateText(p));
}

void ProgressWindow::exportCsv() {
  const QString suggested = QDir(QFileInfo(path_).absolutePath()).filePath(kCsvName);
  const QString file = hooks_.saveFileName
                           ? hooks_.saveFileName(this, suggested, kCsvFilter)
                           : QFileDialog::getSaveFileName(this, kExportCsv, suggested, kCsvFilter);
  if (file.isEmpty()) return;
  writeExportFile(file, papersCsv(*log_, rowsAsShown(), kept_.get()), recordFiles(path_));
}

void ProgressWindow::changePassword() {
  PasswordDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  QMessageBox box(QMessageBox::Information, kProgressTitle, kPasswordStored, QMessageBox::Ok, this);
  box.exec();
}

void ProgressWindow::saveChart() {
  const QString suggested = QDir(QFileInfo(path_).absolutePath()).filePath(kPngName);
  const QString file = hooks_.saveFileName
                           ? hooks_.saveFileName(this, suggested, kPngFilter)
                           : QFileDialog::getSaveFileName(this, kSaveChart, suggested, kPngFilter);
  if (file.isEmpty()) return;
  // Saved as an export is: never over the records, nor into a device or a pipe.
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !chart_->grab().save(&buffer, "PNG"))
    throw std::runtime_error(kCannotSave.arg(file).toStdString());
  writeExportFile(file, png, recordFiles(path_));
}

void ProgressWindow::showKeptAnswers() {
  const StoreContents& kept = kept_->store;
  const auto now = std::chrono::system_clock::now();
  mistakeTab_->showBook(buildMistakeBook(kept.papers, now));
  if (kept.problem == StoreProblem::kNoStore)
    mistakeTab_->showProblem(kNoStoreYet);
  else if (kept.problem != StoreProblem::kNone)
    mistakeTab_->showProblem(QString::fromStdString(kept.message));
  factTab_->showFacts(buildFactMap(kept.papers, now));
}

void ProgressWindow::practiceMistakes() {
  QString program = hooks_.reviewProgram;
  if (program.isEmpty()) program = findReviewProgram(QCoreApplication::applicationDirPath());
  if (program.isEmpty()) throw std::runtime_error(kNoReviewProgram.toStdString());
  const QString folder = QFileInfo(path_).absolutePath();
  QProcess review;
  review.setProgram(program);
  review.setArguments(family_->reviewArguments());
  review.setWorkingDirectory(folder);
  review.setStandardInputFile(QProcess::nullDevice());
  if (!review.startDetached()) {
    throw std::runtime_error(
        kCannotStartReview.arg(QDir::toNativeSeparators(program), review.errorString())
            .toStdString());
  }
}

void ProgressWindow::printMistakes() {
  const std::unique_ptr<LineDevice> device = printer(kMistakesJob);
  if (!device) return;  // the dialog was cancelled
  printMistakePaper(*device, mistakeTab_->dueQuestions(), QDate::currentDate(),
                    QFileInfo(path_).absoluteDir().dirName());
}

void ProgressWindow::printMistakeAnswers() {
  const std::unique_ptr<LineDevice> device = printer(kMistakeAnswersJob);
  if (!device) return;  // the dialog was cancelled
  printMistakeAnswerKey(*device, mistakeTab_->dueQuestions(), mistakeTab_->dueAnswers(),
                        QDate::currentDate(), QFileInfo(path_).absoluteDir().dirName());
}

// ---- The family: the switcher first on the top row, the 全家 tab last. ----

void ProgressWindow::buildFamily(QHBoxLayout* buttons) {
  family_ = new FamilyActions(this, hooks_.now);
  buttons->insertWidget(0, family_->switcher());
  tabs_->addTab(family_->view(), QStringLiteral("全家"));
  connect(family_, &FamilyActions::openFolder, this,
          [this](const QString& folder, bool fromFamilyTab) {
            openLog(logFileFor(folder));
            if (fromFamilyTab) tabs_->setCurrentIndex(0);
          });
  // A hand-in that reaches the log shown shows in the 全家 tab too.
  connect(this, &ProgressWindow::logShown, family_, &FamilyActions::refreshFigures);
}

void ProgressWindow::offerFirstChild() {
  runGuarded(this, [this] { family_->offerFirstChild(); });
}
