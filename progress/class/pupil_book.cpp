/*
 * Builds a dialog of four tabs from one list of kept papers, all in the constructor. The papers
 * table runs in the reverse order of the list, and the current row decides which paper the answers
 * tab shows. The mistake book and the fact map are worked out once, from the same papers and the
 * same moment, so they do not move on while the dialog stays open. The row handler looks papers up
 * in papers_ by position, so its order must stay as it was when the table was filled.
 */
#include "pupil_book.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "answer_details_view.h"
#include "fact_map.h"
#include "fact_map_tab.h"
#include "fluency.h"
#include "mistake_book.h"
#include "mistake_tab.h"

namespace {

const QString kTitle = QStringLiteral("算灵宝 · %1");
const QString kPapersTab = QStringLiteral("试卷");
const QString kAnswersTab = QStringLiteral("答题");
const QString kMistakesTab = QStringLiteral("错题本");
const QString kFactsTab = QStringLiteral("熟练度");
const QStringList kPaperHeaders{QStringLiteral("日期时间"), QStringLiteral("题量"),
                                QStringLiteral("成绩"), QStringLiteral("用时"),
                                QStringLiteral("每分钟正确数字")};
const QString kTime = QStringLiteral("%1分%2秒");
const QString kNone = QStringLiteral("—");

}  // namespace

// The papers are moved into papers_, so the body must read papers_ and not the emptied parameter.
PupilBook::PupilBook(const QString& name, std::vector<KeptPaper> papers,
                     std::chrono::system_clock::time_point now, QWidget* parent)
    : QDialog(parent), papers_(std::move(papers)) {
  setObjectName(QStringLiteral("pupilBook"));
  setWindowTitle(kTitle.arg(name));
  // Closing deletes the dialog, so it has to be created with new, and a plain pointer to it
  // dangles afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(900, 600);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("pupilTabs"));
  (new QVBoxLayout(this))->addWidget(tabs);

  auto* table = new QTableWidget(static_cast<int>(papers_.size()), kPaperHeaders.size(), tabs);
  table->setObjectName(QStringLiteral("pupilPapers"));
  table->setHorizontalHeaderLabels(kPaperHeaders);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->hide();
  // The newest first, as the family's table opens.
  for (std::size_t i = 0; i < papers_.size(); ++i) {
    // With five papers, row 0 shows papers_[4] and row 4 shows papers_[0].
    const KeptPaper& p = papers_[papers_.size() - 1 - i];
    // Has no value when no rate can be given; the cell then shows a dash instead of a number.
    const auto perMinute = digitsCorrectPerMinute(p);
    const QStringList cells{QString::fromStdString(p.dateLine),
                            QString::number(p.settings.questionCount),
                            QString::fromStdString(p.score), kTime.arg(p.minutes).arg(p.seconds),
                            perMinute ? QString::number(*perMinute, 'f', 1) : kNone};
    for (int c = 0; c < cells.size(); ++c)
      table->setItem(static_cast<int>(i), c, new QTableWidgetItem(cells[c]));
  }
  table->resizeColumnsToContents();
  tabs->addTab(table, kPapersTab);

  auto* answers = new AnswerDetailsView(tabs);
  answers->setObjectName(QStringLiteral("pupilAnswers"));
  // The answers tab starts with no paper, until a row becomes current.
  answers->showPaper(nullptr, false);
  tabs->addTab(answers, kAnswersTab);
  // The signal also carries the column and the previous cell; the handler takes just the new row.
  connect(table, &QTableWidget::currentCellChanged, answers, [this, answers](int row) {
    // Qt reports row -1 when no cell is current, and the answers tab is emptied then.
    if (row < 0 || row >= static_cast<int>(papers_.size()))
      return answers->showPaper(nullptr, false);
    // The same mirroring as in the filling loop; the two must change together, or a row would open
    // another paper's answers. The pointer leads into papers_, which nothing here alters after
    // construction.
    answers->showPaper(&papers_[papers_.size() - 1 - static_cast<std::size_t>(row)], true);
  });

  auto* mistakes = new MistakeBookTab(tabs);
  mistakes->setObjectName(QStringLiteral("pupilMistakes"));
  // Uses the caller's now and not the clock, so what is due is judged as of that moment.
  mistakes->showBook(buildMistakeBook(papers_, now));
  // Practising and printing are the family's, on the child's own machine.
  for (const char* button :
       {"practiceMistakesButton", "printMistakesButton", "printMistakeAnswersButton"})
    if (auto* b = mistakes->findChild<QWidget*>(QString::fromLatin1(button))) b->hide();
  tabs->addTab(mistakes, kMistakesTab);

  auto* facts = new FactMapTab(tabs);
  facts->setObjectName(QStringLiteral("pupilFacts"));
  facts->showFacts(buildFactMap(papers_, now));
  tabs->addTab(facts, kFactsTab);
}
