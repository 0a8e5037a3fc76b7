/*
 * Shows one practice log as a chart, a table and details, with tabs for mistakes, facts and the
 * family. openLog hands the path to source_, whose loaded signal brings the records to showLog;
 * that replaces log_ and kept_ together and refreshes every part from them. A paper is known
 * throughout by its index in log_->papers, with -1 for none, while the table counts rows of
 * filter_, so selectedPaper and selectPaper translate between the two. The constructor must build
 * the controls before wiring them, and wire them before the first updateButtons.
 */
#include "progress_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "answer_details_view.h"
#include "child_folder.h"
#include "child_paper_actions.h"
#include "child_switcher.h"
#include "class/class_link_action.h"
#include "class_book_action.h"
#include "error_guard.h"
#include "fact_map_tab.h"
#include "family_actions.h"
#include "family_view.h"
#include "log_file.h"
#include "log_messages.h"
#include "log_source.h"
#include "marks_dialog.h"
#include "mistake_tab.h"
#include "named_button.h"
#include "paper_table_model.h"
#include "paper_texts.h"
#include "password_action.h"
#include "print_actions.h"
#include "progress_chart.h"
#include "report_action.h"
#include "review_program.h"
#include "set_aside_action.h"
#include "summary.h"

namespace {

const QString kOpen = QStringLiteral("打开…");
const QString kClassBook = QStringLiteral("班级…");
const QString kHandedInOnly = QStringLiteral("只看交了的试卷");
// What a screen reader says for the table and the chart; the chart's description is the summary.
const QString kTableName = QStringLiteral("试卷列表");
const QString kChartName = QStringLiteral("成绩和每题用时图");
// The position in this list is cast to PaperRange when the user picks a range, so the order must
// follow the values of that enum.
const QString kRanges[] = {QStringLiteral("最近 7 天"), QStringLiteral("最近 30 天"),
                           QStringLiteral("全部")};
const QString kOpenTitle = QStringLiteral("打开练习记录");
const QString kLogFilter = QStringLiteral("练习记录 (*.txt);;所有文件 (*)");
const QString kStoreProblem = QStringLiteral("：");
const QString kFullStop = QStringLiteral("。");
const QString kFileLabel = QStringLiteral("练习记录：%1");
const QString kPapersTab = QStringLiteral("试卷");
const QString kEnterMarks = QStringLiteral("录入纸上的成绩…");
const QString kMistakesTab = QStringLiteral("错题本");
const QString kFactsTab = QStringLiteral("熟练度");
const QString kNoStoreYet =
    QStringLiteral("还没有答题记录：在算灵宝里交卷后，这里会列出做错的题。");
constexpr int kRowHeight = 22;
const QColor kWarningOnLight(0xa0, 0x30, 0x00);
const QColor kWarningOnDark(0xff, 0xa0, 0x70);

// A warning reads on any desktop theme: dark red on a light window, light orange on a dark one.
void colourAsWarning(QLabel* label) {
  // Looks at the parent's window colour, the background the label is read against. Lightness runs
  // from 0 to 255, so 128 splits it in the middle.
  const bool darkTheme = label->parentWidget()->palette().color(QPalette::Window).lightness() < 128;
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, darkTheme ? kWarningOnDark : kWarningOnLight);
  label->setPalette(p);
}

}  // namespace

// log_ and kept_ start as empty objects, not null, so the methods can read them before any log is
// loaded. The function given to source_ reads the table's selection, so it may only be called once
// buildControls has made table_.
ProgressWindow::ProgressWindow(ProgressHooks hooks, QWidget* parent)
    : QWidget(parent),
      hooks_(std::move(hooks)),
      log_(std::make_shared<LogContents>()),
      kept_(std::make_shared<KeptDetails>()),
      source_(new LogSource([this] { return selectedPaper(); }, this)),
      model_(new PaperTableModel(this)),
      filter_(new PaperRangeFilter(this)) {
  setObjectName(QStringLiteral("ProgressWindow"));
  setWindowTitle(kProgressTitle);
  filter_->setSourceModel(model_);
  buildControls();
  wire();
  updateButtons();
  // The first size where the screen has room for it; the parts scroll below that.
  resize(QSize(1000, 720).boundedTo(firstRoom()));
}

// The largest size the window may start with: the free screen area less the frame, but never under
// the window's minimum size hint. On a free area of 1280 by 720 this gives 1264 by 680, and the
// wanted 1000 by 720 becomes 1000 by 680.
QSize ProgressWindow::firstRoom() const {
  // A title bar and frame the window manager adds around the window.
  constexpr QSize kFrame(16, 40);
  return (screen()->availableGeometry().size() - kFrame).expandedTo(minimumSizeHint());
}

// Defined here, where the includes make the action classes complete, as deleting them requires.
ProgressWindow::~ProgressWindow() = default;

// colourAsWarning sets the palette of the label alone, so the event that follows goes to the label
// and does not come back here in a loop.
void ProgressWindow::changeEvent(QEvent* event) {
  // The desktop's theme changed under the window.
  if (event->type() == QEvent::PaletteChange) colourAsWarning(messageLabel_);
  QWidget::changeEvent(event);
}

// Makes the widgets and action objects first and the layouts after them, because the rows take
// their buttons from the action objects. Nothing is connected to the window's own refreshes yet;
// that is left to wire(), when every part exists.
void ProgressWindow::buildControls() {
  openButton_ = makeButton(this, QStringLiteral("openButton"), kOpen);
  classButton_ = makeButton(this, QStringLiteral("classButton"), kClassBook);
  rangeBox_ = new QComboBox(this);
  rangeBox_->setObjectName(QStringLiteral("rangeBox"));
  for (const QString& range : kRanges) rangeBox_->addItem(range);
  // Set before wire() connects the box: the slot calls refreshView, which needs the chart and the
  // summary label made further down.
  rangeBox_->setCurrentIndex(static_cast<int>(PaperRange::kAll));
  handedInBox_ = new QCheckBox(kHandedInOnly, this);
  handedInBox_->setObjectName(QStringLiteral("handedInOnlyBox"));
  printing_ = std::make_unique<PrintActions>(this, hooks_.printers);
  printing_->setStoreFolder([this] { return logFolder(); });
  exports_ = std::make_unique<ExportActions>(this, hooks_.saveFileName);
  password_ = std::make_unique<PasswordAction>(this);
  setAside_ = std::make_unique<SetAsideAction>(this);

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
  progressBar_->setRange(0, LogSource::kProgressSteps);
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
  // The table sits on the filter, not on the model, so its row numbers change with sorting and
  // filtering and must go through mapToSource before they can index log_->papers.
  table_->setModel(filter_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // selectedPaper takes the first selected row as the paper, which holds only while one row at
  // most can be selected.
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
  buttons->addWidget(setAside_->showBox());
  buttons->addStretch(1);
  // 录入纸上的成绩… and the book's own password at the end of the first row: the row of actions
  // below is full.
  marksButton_ = makeButton(this, QStringLiteral("enterMarksButton"), kEnterMarks);
  buttons->addWidget(marksButton_);
  buttons->addWidget(classButton_);
  // 加入班级… and where the class stands, for the folder of the log shown; the row below is full.
  classLink_ = new ClassLinkAction(this, hooks_.askClassLine);
  buttons->addWidget(classLink_->button());
  buttons->addWidget(password_->button());
  // The actions on a row of their own, so the window is narrow enough for a laptop at 2× even
  // with the child's name shown before 打开.
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  actions->addWidget(printing_->reprintButton());
  actions->addWidget(printing_->answerKeyButton());
  actions->addWidget(setAside_->button());
  actions->addWidget(printing_->verticalButton());
  actions->addWidget(exports_->csvButton());
  actions->addWidget(exports_->chartButton());
  // 出题设置… and 打印一叠试卷… for the child whose folder holds the log shown.
  childPapers_ = new ChildPaperActions(
      this, [this] { return usableFolder(); }, [this] { return shownChildName(); },
      [this](const QString& job) { return printing_->printer(job); });
  actions->addWidget(childPapers_->settingsButton());
  actions->addWidget(childPapers_->stackButton());
  actions->addWidget(childPapers_->taskButton());
  report_ = std::make_unique<ReportAction>(
      this, hooks_.now, [this](const QString& job) { return printing_->printer(job); },
      hooks_.saveFileName);
  actions->addWidget(report_->button());

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(chart_);
  splitter->addWidget(table_);
  splitter->addWidget(details_);
  // The chart has the largest stretch factor and so gains most when the window grows; setSizes
  // below gives the heights to start from.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  splitter->setStretchFactor(2, 2);
  splitter->setSizes({260, 200, 260});
  // Without this a pane could be dragged down to nothing and seem lost.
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
  // This tab must stay at index 0, which buildFamily switches to when a child is opened from the
  // family tab.
  tabs_->addTab(papers, kPapersTab);
  tabs_->addTab(mistakeTab_, kMistakesTab);
  tabs_->addTab(factTab_, kFactsTab);
  // Called only now because it adds its tab to tabs_, after the other three, and puts the switcher
  // at the front of the buttons row.
  buildFamily(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addLayout(actions);
  layout->addWidget(fileLabel_);
  layout->addWidget(messageLabel_);
  layout->addWidget(classLink_->statusLabel());
  layout->addWidget(progressBar_);
  layout->addWidget(tabs_, 1);
}

// Connects the controls to the methods below. The button handlers do their work inside runGuarded,
// since part of it can throw: usableFolder does so for a missing folder. Handlers that only
// refresh the view are connected directly.
void ProgressWindow::wire() {
  connect(openButton_, &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { chooseLog(); }); });
  connect(classButton_, &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { openClassBook(this); }); });
  connect(printing_->reprintButton(), &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { printing_->reprintPaper(log_, selectedPaper()); }); });
  connect(printing_->answerKeyButton(), &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { printing_->printAnswers(log_, selectedPaper()); }); });
  connect(printing_->verticalButton(), &QPushButton::clicked, this, [this] {
    runGuarded(this, [this] { printing_->printVertical(log_, selectedPaper(), shownChildName()); });
  });
  connect(exports_->csvButton(), &QPushButton::clicked, this, [this] {
    runGuarded(this, [this] {
      // The export follows the table's present order and filter through rowsAsShown, not the time
      // order that the chart uses.
      exports_->exportCsv(logPath(), shownChildName(), *log_, rowsAsShown(), kept_.get());
    });
  });
  // The records as shown when pressed: a read meanwhile replaces the window's, not these.
  connect(report_->button(), &QPushButton::clicked, this, [this] {
    runGuarded(this, [this] {
      // A missing folder is said, not reported on as an empty week.
      report_->showDialog(QDir(usableFolder()).filePath(QFileInfo(logPath()).fileName()),
                          shownChildName(), log_, kept_);
    });
  });
  // A printed paper's marks into the store; the read that follows counts the paper everywhere.
  connect(marksButton_, &QPushButton::clicked, this, [this] {
    runGuarded(this, [this] {
      const QString folder = usableFolder();
      // An empty folder means that no log is open; a folder that has gone has already thrown in
      // the line above.
      if (folder.isEmpty()) return;
      PaperMarksDialog dialog(
          folder, hooks_.now ? hooks_.now : [] { return std::chrono::system_clock::now(); }, this);
      // Read again only after the dialog was accepted; a cancelled one leaves the records as they
      // are.
      if (dialog.exec() == QDialog::Accepted) source_->readAgain();
    });
  });
  connect(password_->button(), &QPushButton::clicked, this,
          [this] { runGuarded(this, [this] { password_->changePassword(); }); });
  connect(exports_->chartButton(), &QPushButton::clicked, this, [this] {
    runGuarded(this, [this] { exports_->saveChart(logPath(), shownChildName(), chart_); });
  });
  // The mark is kept beside the log; the read that follows takes the paper out everywhere.
  connect(setAside_->button(), &QPushButton::clicked, this, [this] {
    runGuarded(this, [this] {
      setAside_->toggle(logFolder(), *log_, selectedPaper());
      source_->readAgain();
    });
  });
  connect(setAside_->showBox(), &QCheckBox::toggled, this, [this](bool show) {
    // This changes the rows of the table without rebuilding the chart or the summary. The buttons
    // are set again because the selected paper may be among the rows now hidden.
    filter_->setShowSetAside(show);
    updateButtons();
  });
  connect(rangeBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The box's index is the PaperRange value itself, by the order of kRanges.
    filter_->setRange(static_cast<PaperRange>(index));
    refreshView();
  });
  connect(handedInBox_, &QCheckBox::toggled, this, [this](bool only) {
    filter_->setHandedInOnly(only);
    refreshView();
  });
  // The selection model belongs to the model set on the table, so this must come after setModel in
  // buildControls; giving the table another model would leave this connection on the old
  // selection. The chart is told of counted papers only, while details and buttons follow any
  // selected paper.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    chart_->showSelected(selectedCountedPaper());
    showDetails();
    updateButtons();
  });
  // The chart reports an index into log_->papers, not a table row, which is what selectPaper
  // expects.
  connect(chart_, &ProgressChart::paperClicked, this, [this](int paper) { selectPaper(paper); });
  // 练习错题 reviews the child shown by name, or the folder's mistakes.
  connect(mistakeTab_, &MistakeBookTab::practiceRequested, this, [this] {
    runGuarded(this, [this] {
      startReview(hooks_.reviewProgram, family_->reviewArguments(), usableFolder());
    });
  });
  // The printed 错题卷 names the child by the folder's name.
  connect(mistakeTab_, &MistakeBookTab::printPaperRequested, this, [this] {
    runGuarded(this, [this] {
      printing_->printMistakes(*mistakeTab_, QFileInfo(logPath()).absoluteDir().dirName());
    });
  });
  connect(mistakeTab_, &MistakeBookTab::printAnswersRequested, this, [this] {
    runGuarded(this, [this] {
      printing_->printMistakeAnswers(*mistakeTab_, QFileInfo(logPath()).absoluteDir().dirName());
    });
  });

  // The value is kept up to date while the bar is still hidden, so a slow read shows its true
  // progress as soon as the bar appears.
  connect(source_, &LogSource::progress, progressBar_, &QProgressBar::setValue);
  connect(source_, &LogSource::slow, progressBar_, &QProgressBar::show);
  connect(source_, &LogSource::finished, progressBar_, &QProgressBar::hide);
  connect(source_, &LogSource::loaded, this, &ProgressWindow::showLog);
}

// source_ must get the path first, because logPath() and logFolder() in the following lines read
// it from there. The records come separately through showLog; until then log_ is still the one
// shown before.
void ProgressWindow::openLog(const QString& path) {
  source_->open(path);
  fileLabel_->setText(kFileLabel.arg(QDir::toNativeSeparators(logPath())));
  family_->showing(logPath());
  classLink_->setFolder(logFolder());
}

const QString& ProgressWindow::logPath() const { return source_->path(); }

bool ProgressWindow::loading() const { return source_->loading(); }

// Takes over a finished read and brings every part of the window up to date. The order matters:
// the new records go to the model and the filter first, then the views are rebuilt, then the
// earlier selection is restored, and the buttons and logShown come last, when the window is
// consistent.
void ProgressWindow::showLog(std::shared_ptr<const LogContents> log,
                             std::shared_ptr<const KeptDetails> kept) {
  // Both are replaced before anything is refreshed, because kept_ is asked by the index of a paper
  // in log_; a mix of old and new would show one paper's answers under another.
  log_ = std::move(log);
  kept_ = std::move(kept);

  model_->setLog(log_, kept_);
  filter_->setRange(filter_->range());  // "the last 7 days" counted back from this read
  const QString path = logPath();
  // A folder that is not there says so, not that no paper was done yet.
  const QString missing = missingFolder();
  // Several messages can stand together, one to a line: those about the log, or the missing folder
  // in their place, then the store's problem, its notice and the problem with its marks.
  QStringList messages =
      missing.isEmpty() ? logMessages(QDir::toNativeSeparators(path), *log_) : QStringList{missing};
  // A store that is there but cannot be read is said once; without one there is nothing to say.
  if (kept_->store.problem != StoreProblem::kNone && kept_->store.problem != StoreProblem::kNoStore)
    messages << QDir::toNativeSeparators(answerStoreBeside(path)) + kStoreProblem +
                    QString::fromStdString(kept_->store.message);
  // A notice is independent of a problem, so a store that was read without one can still add a
  // line here.
  if (!kept_->store.notice.empty())
    messages << QDir::toNativeSeparators(answerStoreBeside(path)) + kStoreProblem +
                    QString::fromStdString(kept_->store.notice);
  if (!kept_->store.marks.problem.empty())
    messages << QString::fromStdString(kept_->store.marks.problem) + kFullStop;
  messageLabel_->setText(messages.join('\n'));
  messageLabel_->setVisible(!messages.isEmpty());
  refreshView();
  // Called outright rather than left to the selection's signal, since the same selected row may
  // now stand for other records.
  showDetails();
  showMistakesAndFacts();
  // A negative number means that there is no paper to go back to. Otherwise selectPaper selects it
  // again, unless the filter hides it.
  if (const int again = source_->paperToSelectAgain(*log_); again >= 0) selectPaper(again);
  updateButtons();
  // The family tab refreshes its figures on this signal, so it comes after everything here has
  // been updated.
  emit logShown();
}

// Gives the papers the filter keeps as indexes into log_->papers, in time order. The chart depends
// on that order, as it takes the first and last entries for the ends of its time axis.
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

// Gives the table's papers in the order the user sees, as indexes into log_->papers: three papers
// in time order, sorted newest first, come out as 2, 1, 0.
std::vector<int> ProgressWindow::rowsAsShown() const {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(filter_->rowCount()));
  for (int r = 0; r < filter_->rowCount(); ++r) {
    const int row = filter_->mapToSource(filter_->index(r, 0)).row();
    // A row can be in the table and yet not be one the filter keeps, so each is asked about again
    // and left out if refused.
    if (filter_->keeps(log_->papers[static_cast<std::size_t>(row)])) rows.push_back(row);
  }
  return rows;
}

// Draws the chart and writes the summary from one list of rows, so the two speak of the same
// papers.
void ProgressWindow::refreshView() {
  const std::vector<int> rows = rowsInView();
  chart_->setPapers(log_, rows);
  // Must follow setPapers, which clears the mark of the selected paper.
  chart_->showSelected(selectedCountedPaper());
  summaryLabel_->setText(summaryText(summarize(*log_, rows)));
  chart_->setAccessibleDescription(summaryLabel_->text());
}

// Translates the table's selected row into an index into log_->papers: with the newest paper on
// top, row 0 of a log of 100 papers is paper 99. Without a selection it returns -1, which callers
// must test before indexing.
int ProgressWindow::selectedPaper() const {
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return -1;
  return filter_->mapToSource(rows.first()).row();
}

// A paper set aside counts as none here, so the chart puts no mark on it, though its details and
// buttons still work through selectedPaper.
int ProgressWindow::selectedCountedPaper() const {
  const int paper = selectedPaper();
  return paper >= 0 && log_->papers[static_cast<std::size_t>(paper)].setAside ? -1 : paper;
}

void ProgressWindow::selectPaper(int paper) {
  const QModelIndex index = filter_->mapFromSource(model_->index(paper, 0));
  // A paper that the present filter hides has no row in the table; the selection then stays as it
  // was.
  if (!index.isValid()) return;
  // This fires selectionChanged, whose handler marks the chart, shows the details and sets the
  // buttons, so none of that is repeated here.
  table_->selectRow(index.row());
  table_->scrollTo(index);
}

void ProgressWindow::showDetails() {
  const int paper = selectedPaper();
  // The second argument separates two cases that both have no answers to show: no paper selected,
  // and a selected paper of which nothing is kept.
  details_->showPaper(kept_->paperOf(paper), paper >= 0);
}

// Must be called after any change of the log or the selection. Printing needs a selected paper,
// the CSV needs a log with papers even if the filter hides them all, and the report and marks need
// only an open log.
void ProgressWindow::updateButtons() {
  const bool selected = selectedPaper() >= 0;
  printing_->reprintButton()->setEnabled(selected);
  printing_->answerKeyButton()->setEnabled(selected);
  printing_->verticalButton()->setEnabled(selected);
  exports_->csvButton()->setEnabled(!log_->papers.empty());
  report_->button()->setEnabled(!logPath().isEmpty());
  setAside_->update(*log_, selectedPaper(), !logFolder().isEmpty());
  marksButton_->setEnabled(!logFolder().isEmpty());
}

void ProgressWindow::chooseLog() {
  // This refers to the path held by source_, which openLog changes, so it is used only before that
  // call.
  const QString& path = logPath();
  const QString start = path.isEmpty() ? QDir::currentPath() : QFileInfo(path).absolutePath();
  const QString file = hooks_.openFileName
                           ? hooks_.openFileName(this, start)
                           : QFileDialog::getOpenFileName(this, kOpenTitle, start, kLogFilter);
  // An empty name means that the user cancelled, and the present log stays open.
  if (!file.isEmpty()) openLog(file);
}

void ProgressWindow::showMistakesAndFacts() {
  const StoreContents& store = kept_->store;
  // The clock is read once, so the mistake book and the fact map are worked out for the same
  // moment.
  const auto now = hooks_.now ? hooks_.now() : std::chrono::system_clock::now();
  mistakeTab_->showBook(buildMistakeBook(store.papers, now));
  // The problem is shown after showBook and only the first that applies: a missing folder explains
  // a missing store, so it is tested before the store's own state.
  if (const QString missing = missingFolder(); !missing.isEmpty())
    mistakeTab_->showProblem(missing);
  else if (store.problem == StoreProblem::kNoStore)
    mistakeTab_->showProblem(kNoStoreYet);
  else if (store.problem != StoreProblem::kNone)
    mistakeTab_->showProblem(QString::fromStdString(store.message));
  factTab_->showFacts(buildFactMap(store.papers, now));
}

// The folder of the log shown, or an empty text while none is open; "/data/a/b.txt" gives
// "/data/a". It does not look whether the folder exists, which is the task of missingFolder.
QString ProgressWindow::logFolder() const {
  return logPath().isEmpty() ? QString() : QFileInfo(logPath()).absolutePath();
}

// Returns the message to show when the log's folder is gone, and an empty text when it is there or
// no log is open.
QString ProgressWindow::missingFolder() const {
  const QString folder = logFolder();
  if (folder.isEmpty() || !folderMissing(folder)) return {};
  const std::optional<Child> child = family_->shownChild();
  // If the family knows no shown child, the folder's own name stands in for the child's name.
  return missingFolderText(child ? *child : Child{QDir(folder).dirName(), folder});
}

// For actions that read or write in the folder. It throws the missing folder's message, so callers
// belong inside runGuarded, and it can still return an empty text when no log is open.
QString ProgressWindow::usableFolder() const {
  if (const QString missing = missingFolder(); !missing.isEmpty())
    throw std::runtime_error(missing.toStdString());
  return logFolder();
}

// ---- The family: the switcher first on the top row, the 全家 tab last. ----

void ProgressWindow::buildFamily(QHBoxLayout* buttons) {
  family_ = new FamilyActions(this, hooks_.now);
  buttons->insertWidget(0, family_->switcher());
  tabs_->addTab(family_->view(), QStringLiteral("全家"));
  connect(family_, &FamilyActions::openFolder, this,
          [this](const QString& folder, bool fromFamilyTab) {
            // openLog reports the new path back through family_->showing, which keeps the
            // switcher's side informed of it.
            openLog(logFileFor(folder));
            // Coming from the family tab, the user is taken to the papers; with the switcher the
            // tab in use stays, now with the other child's records.
            if (fromFamilyTab) tabs_->setCurrentIndex(0);
          });
  // A hand-in that reaches the log shown shows in the 全家 tab too.
  connect(this, &ProgressWindow::logShown, family_, &FamilyActions::refreshFigures);
}

QString ProgressWindow::shownChildName() const {
  // The test for null allows a call before buildFamily has run. The name is also empty when the
  // log shown belongs to no known child.
  const std::optional<Child> child = family_ ? family_->shownChild() : std::nullopt;
  return child ? child->name : QString();
}

void ProgressWindow::offerFirstChild() {
  // Guarded here because this call does not come through one of the handlers set up in wire().
  runGuarded(this, [this] { family_->offerFirstChild(); });
}
