/*
 * Shows a class in three tables and opens one pupil's papers from a click. Reads go through
 * onWorker: the connection and the query run on a worker thread, and the outcome comes back to the
 * window's thread as a Fetched, holding either a value or a sentence about the failure. The state
 * the rest leans on is book_: showBook replaces it and fills the tables from it, and both the
 * click on a row and the export read it. Widgets and members are touched on the window's thread
 * only.
 */
#include "class_book_window.h"

#include <QFileDialog>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "class_book_rows.h"
#include "class_server.h"
#include "error_guard.h"
#include "export_file.h"
#include "pupil_book.h"

namespace {

const QString kTitle = QStringLiteral("算灵宝 · 班级 %1");
const QString kReading = QStringLiteral("正在从班级的服务器读取……");
const QString kReadingPupil = QStringLiteral("正在读取%1的试卷……");
const QString kShown = QStringLiteral("%1 名学生。点一名学生，看他的试卷、答题、错题本和熟练度。");
const QString kPupilsTab = QStringLiteral("学生");
const QString kFactsTab = QStringLiteral("全班熟练度");
const QString kMistakesTab = QStringLiteral("本周常错");
const QString kExport = QStringLiteral("导出 CSV…");
const QString kReload = QStringLiteral("刷新");
const QString kExportTitle = QStringLiteral("导出班级");
const QString kCsvFilter = QStringLiteral("CSV 文件 (*.csv)");

// What the worker hands back: the result, or the one sentence saying why there is none.
template <class T>
struct Fetched {
  // Only default-made when problem is set, so problem has to be looked at first.
  T value;
  QString problem;
};

// Catches on the worker thread, so a failed read travels back as an ordinary result and done needs
// no handler for it. T must be default-constructible for that case.
template <class T, class Work>
Fetched<T> fetch(Work work) {
  try {
    return {work(), {}};
  } catch (const std::exception& e) {
    return {T{}, QString::fromStdString(classroom::explain(e))};
  }
}

// Runs `work` on a worker thread and `done` with what it fetched back on the window's thread.
template <class T, class Work, class Done>
void onWorker(QWidget* owner, Work work, Done done) {
  // A child of owner: when the window is deleted the watcher goes with it, and done is not called
  // on a dead window. The work still runs to its end and its result is dropped.
  auto* watcher = new QFutureWatcher<Fetched<T>>(owner);
  QObject::connect(watcher, &QFutureWatcher<Fetched<T>>::finished, owner, [owner, watcher, done] {
    runGuarded(owner, [&] { done(watcher->result()); });
    // Not deleted at once, because this code runs inside the watcher's own signal.
    watcher->deleteLater();
  });
  // Set after the connect, so a quick result cannot finish unheard. The task holds its own copy of
  // work, which must not touch owner: that belongs to the other thread and may be gone.
  watcher->setFuture(QtConcurrent::run([work] { return fetch<T>(work); }));
}

QTableWidget* makeTable(QWidget* parent, const QString& name, const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setObjectName(name);
  table->setHorizontalHeaderLabels(headers);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

template <class Row, class Cells>
void fill(QTableWidget* table, const std::vector<Row>& rows, Cells cells) {
  // The size comes first, as setItem needs the row to exist; a shorter list also drops the rows
  // left from before. The table owns its items and deletes the ones replaced.
  table->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const QStringList texts = cells(rows[r]);
    for (int c = 0; c < texts.size(); ++c)
      table->setItem(static_cast<int>(r), c, new QTableWidgetItem(texts[c]));
  }
  table->resizeColumnsToContents();
}

}  // namespace

// An empty clock is replaced by the system's, so clock_ can be called without a test. The tables
// are made with tabs_ as parent, so tabs_ must stay declared before them in the class.
ClassBookWindow::ClassBookWindow(std::string className, std::string conninfo, ClassClock clock,
                                 QWidget* parent)
    : QWidget(parent),
      className_(std::move(className)),
      conninfo_(std::move(conninfo)),
      clock_(clock ? std::move(clock) : ClassClock(&std::chrono::system_clock::now)),
      status_(new QLabel(this)),
      tabs_(new QTabWidget(this)),
      pupils_(makeTable(tabs_, QStringLiteral("classPupils"), pupilHeaders())),
      facts_(makeTable(tabs_, QStringLiteral("classFacts"), factHeaders())),
      mistakes_(makeTable(tabs_, QStringLiteral("classMistakes"), commonMistakeHeaders())),
      export_(new QPushButton(kExport, this)),
      reload_(new QPushButton(kReload, this)) {
  setObjectName(QStringLiteral("classBook"));
  setWindowTitle(kTitle.arg(QString::fromStdString(className_)));
  // The window frees itself when closed, so it has to be made with new, and a plain pointer to it
  // is no good after that.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(960, 640);
  status_->setObjectName(QStringLiteral("classStatus"));
  status_->setWordWrap(true);
  export_->setObjectName(QStringLiteral("classExportButton"));
  reload_->setObjectName(QStringLiteral("classReloadButton"));
  tabs_->setObjectName(QStringLiteral("classTabs"));
  tabs_->addTab(pupils_, kPupilsTab);
  tabs_->addTab(facts_, kFactsTab);
  tabs_->addTab(mistakes_, kMistakesTab);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(status_, 1);
  buttons->addWidget(reload_);
  buttons->addWidget(export_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(tabs_);

  connect(pupils_, &QTableWidget::cellClicked, this,
          [this](int row) { runGuarded(this, [&] { openPupil(row); }); });
  connect(export_, &QPushButton::clicked, this, [this] { runGuarded(this, [&] { exportCsv(); }); });
  connect(reload_, &QPushButton::clicked, this, [this] { runGuarded(this, [&] { reload(); }); });
  // Last, since it uses the widgets made above. The outcome arrives through the event loop, so a
  // caller can still connect to loaded after the constructor returns.
  reload();
}

void ClassBookWindow::reload() {
  status_->setText(kReading);
  // Comes back on only in showBook: after a failed read the old rows stay on screen but cannot be
  // exported. The reload button comes back either way, so the user can try again.
  export_->setEnabled(false);
  reload_->setEnabled(false);
  // The worker has its own connection and copies of what it needs: the window may close first.
  onWorker<classroom::ClassBook>(
      this,
      [cls = className_, conninfo = conninfo_, now = clock_()] {
        auto c = classroom::connect(conninfo);
        return classroom::readClassBook(*c, cls, now);
      },
      [this](Fetched<classroom::ClassBook> got) {
        reload_->setEnabled(true);
        if (got.problem.isEmpty())
          showBook(std::move(got.value));
        else
          showProblem(got.problem);
        emit loaded();
      });
}

void ClassBookWindow::showBook(classroom::ClassBook book) {
  book_ = std::move(book);
  fill(pupils_, book_.pupils, pupilCells);
  fill(facts_, book_.facts, factCells);
  fill(mistakes_, book_.commonMistakes, commonMistakeCells);
  status_->setText(kShown.arg(book_.pupils.size()));
  export_->setEnabled(true);
}

void ClassBookWindow::showProblem(const QString& message) { status_->setText(message); }

void ClassBookWindow::openPupil(int row) {
  // Row r of the table is pupil r of book_, as fill laid them out; letting the table sort itself
  // would open the wrong pupil.
  if (row < 0 || row >= static_cast<int>(book_.pupils.size())) return;
  const classroom::ClassPupil pupil = book_.pupils[static_cast<std::size_t>(row)];
  const QString name = QString::fromStdString(pupil.name);
  status_->setText(kReadingPupil.arg(name));
  // Taken at the click and carried along, so the pupil's book is dated by the request and not by
  // how long the server took.
  const auto now = clock_();
  onWorker<std::vector<KeptPaper>>(
      this,
      [cls = className_, conninfo = conninfo_, login = pupil.login] {
        auto c = classroom::connect(conninfo);
        return classroom::pupilPapers(*c, cls, login);
      },
      [this, name, now](Fetched<std::vector<KeptPaper>> got) {
        if (!got.problem.isEmpty()) return showProblem(got.problem);
        status_->setText(kShown.arg(book_.pupils.size()));
        auto* book = new PupilBook(name, std::move(got.value), now, this);
        book->show();
        emit pupilOpened(book);
      });
}

void ClassBookWindow::exportCsv() {
  const QString out = QFileDialog::getSaveFileName(this, kExportTitle, {}, kCsvFilter);
  if (out.isEmpty()) return;
  if (const QString refusal = exportRefusal(out, {}); !refusal.isEmpty())
    throw std::runtime_error(refusal.toStdString());
  // Writes the book already in memory, so the file holds what was last shown without asking the
  // server again.
  writeExportFile(out, classBookCsv(book_), {});
}
