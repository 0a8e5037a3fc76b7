/*
 * Puts one MistakeBook on screen as two read-only tables, a summary line and three buttons.
 * showBook() is the one way in: it hands the items to the two models, whose reset makes the views
 * read them again through data(), and rebuilds the question and answer lists offered to the
 * printing code. Whether a row is due is not stored per item; it follows from the row number and
 * the due count, so the due items must come first. The buttons do no work here, their clicks leave
 * as signals.
 */
#include "mistake_tab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "mistake_columns.h"
#include "named_button.h"

namespace {

const QString kPractice = QStringLiteral("练习错题");
const QString kPrintPaper = QStringLiteral("打印错题卷");
const QString kPrintAnswers = QStringLiteral("打印错题答案");
const QString kLearnedTitle = QStringLiteral("已经学会的题");
const QString kDueNow = QStringLiteral("%1 该复习了");
// Filled by three arg() calls in showBook(), in the order due, in the book, learned: 3, 12 and 5
// read as 今天要复习 3 道错题；错题本里共 12 道，已经学会 5 道。
const QString kSummary = QStringLiteral("今天要复习 %1 道错题；错题本里共 %2 道，已经学会 %3 道。");
// The schedule of practice/mistake_book in one line a parent reads at a glance.
const QString kHowItWorks = QStringLiteral(
    "做对一次，隔 1 天再考；再对，隔 3 天；再对，隔 7 天；再对就学会了。做错就从头来。");
// The position in this list is the column number that data() switches on, so moving an entry moves
// the heading only; the cases in data() must move with it.
const MistakeColumn kInBookColumns[] = {
    MistakeColumn::kQuestion,       MistakeColumn::kAnswer, MistakeColumn::kLastTyped,
    MistakeColumn::kTimesWrong,     MistakeColumn::kBox,    MistakeColumn::kDue,
    MistakeColumn::kEarliestLearned};
// Begins with the same two columns as the list above, because data() answers columns 0 and 1
// before it looks at the kind.
const MistakeColumn kLearnedColumns[] = {MistakeColumn::kQuestion, MistakeColumn::kAnswer,
                                         MistakeColumn::kTimesWrong, MistakeColumn::kLearnedOn};
// What a screen reader calls the two tables.
const QString kItemsName = QStringLiteral("错题本里的题");
const QString kLearnedName = QStringLiteral("已经学会的题");

// The view does not take ownership of the model, so the model needs a parent of its own.
QTableView* makeView(QWidget* parent, const QString& name, QAbstractItemModel* model) {
  auto* view = new QTableView(parent);
  view->setObjectName(name);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setWordWrap(false);
  view->verticalHeader()->hide();
  // Stretching overrides the resize mode of the last column: the others fit their contents and the
  // last takes the width left over.
  view->horizontalHeader()->setStretchLastSection(true);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return view;
}

}  // namespace

MistakeTableModel::MistakeTableModel(Kind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind) {}

// dueCount says how many items at the front of the list are due; data() relies on that order and
// does not check the items' dates.
void MistakeTableModel::setItems(std::vector<MistakeItem> items, std::size_t dueCount,
                                 LocalDay today) {
  // All three fields change inside one reset, so a view cannot ask for rows of the new list with
  // the old due count.
  beginResetModel();
  items_ = std::move(items);
  dueCount_ = dueCount;
  today_ = today;
  endResetModel();
}

int MistakeTableModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so a valid parent gets 0.
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int MistakeTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return kind_ == Kind::kInBook ? static_cast<int>(std::size(kInBookColumns))
                                : static_cast<int>(std::size(kLearnedColumns));
}

QVariant MistakeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The check against columnCount() is what keeps the array lookup below in bounds, as the two
  // kinds have lists of different length.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= columnCount())
    return {};
  return mistakeColumnTitle(kind_ == Kind::kInBook ? kInBookColumns[section]
                                                   : kLearnedColumns[section]);
}

QVariant MistakeTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const MistakeItem& item = items_[row];
  // With dueCount_ 2, rows 0 and 1 are due and row 2 is not. Learned items are not due whatever
  // the count.
  const bool due = kind_ == Kind::kInBook && row < dueCount_;
  // A row that is not due falls through to the empty value below, which leaves the view its own
  // font.
  if (role == Qt::FontRole && due) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  // Question and answer keep the default alignment; the short columns after them are centred.
  if (role == Qt::TextAlignmentRole && index.column() >= 2) return QVariant(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case 0:
      return QString::fromStdString(item.question);
    case 1:
      return QString::fromStdString(item.answer);
  }
  // Only columns 2 and 3 are left for a learned item. learnedOn may be unset, and the cell is then
  // blank.
  if (kind_ == Kind::kLearned) {
    if (index.column() == 2) return item.timesWrong;
    return item.learnedOn ? shownDayText(*item.learnedOn) : QString();
  }
  switch (index.column()) {
    case 2:
      return lastTypedText(item);
    case 3:
      return item.timesWrong;
    case 4:
      return boxText(item.box);
    case 5:
      // The flag that makes the row bold also adds the words to its date, so the two cannot
      // disagree.
      return due ? kDueNow.arg(shownDayText(item.due)) : shownDayText(item.due);
    // Column 6, worked out from today_, which is why setItems() takes the day along with the
    // items.
    default:
      return shownDayText(earliestLearnedDay(item, today_));
  }
}

// Members are built in the order the header declares them: the models stand before the views
// there, so makeView() gets models that already exist. Keep that order when adding one.
MistakeBookTab::MistakeBookTab(QWidget* parent)
    : QWidget(parent),
      summary_(new QLabel(this)),
      rules_(new QLabel(kHowItWorks, this)),
      practiceButton_(makeButton(this, QStringLiteral("practiceMistakesButton"), kPractice)),
      printPaperButton_(makeButton(this, QStringLiteral("printMistakesButton"), kPrintPaper)),
      printAnswersButton_(
          makeButton(this, QStringLiteral("printMistakeAnswersButton"), kPrintAnswers)),
      itemsModel_(new MistakeTableModel(MistakeTableModel::Kind::kInBook, this)),
      learnedModel_(new MistakeTableModel(MistakeTableModel::Kind::kLearned, this)),
      itemsView_(makeView(this, QStringLiteral("mistakeTable"), itemsModel_)),
      learnedView_(makeView(this, QStringLiteral("learnedTable"), learnedModel_)) {
  setObjectName(QStringLiteral("mistakeBookTab"));
  summary_->setObjectName(QStringLiteral("mistakeSummary"));
  summary_->setWordWrap(true);
  rules_->setObjectName(QStringLiteral("mistakeRules"));
  rules_->setWordWrap(true);
  itemsView_->setAccessibleName(kItemsName);
  learnedView_->setAccessibleName(kLearnedName);

  auto* buttons = new QHBoxLayout;
  // The summary takes the spare width, which pushes the buttons to the right edge.
  buttons->addWidget(summary_, 1);
  buttons->addWidget(practiceButton_);
  buttons->addWidget(printPaperButton_);
  buttons->addWidget(printAnswersButton_);

  auto* learnedTitle = new QLabel(kLearnedTitle, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(rules_);
  // Spare height is shared 3 to 1 with the learned table.
  layout->addWidget(itemsView_, 3);
  layout->addWidget(learnedTitle);
  layout->addWidget(learnedView_, 1);

  connect(practiceButton_, &QPushButton::clicked, this, &MistakeBookTab::practiceRequested);
  connect(printPaperButton_, &QPushButton::clicked, this, &MistakeBookTab::printPaperRequested);
  connect(printAnswersButton_, &QPushButton::clicked, this, &MistakeBookTab::printAnswersRequested);
  // Goes through showBook() so that the label and the buttons have a consistent state before the
  // window supplies a book.
  showBook(MistakeBook{});
}

void MistakeBookTab::showBook(const MistakeBook& book) {
  // The loop below appends, so without clearing, the previous book's questions would be printed
  // again. Both lists are filled in one pass: entry i of the answers belongs to entry i of the
  // questions.
  dueQuestions_.clear();
  dueAnswers_.clear();
  for (const MistakeItem& item : book.due()) {
    dueQuestions_ << QString::fromStdString(item.question);
    dueAnswers_ << QString::fromStdString(item.answer);
  }
  itemsModel_->setItems(book.items, book.dueCount, book.today);
  // A due count of 0, so no learned row is marked.
  learnedModel_->setItems(book.learned, 0, book.today);
  summary_->setText(kSummary.arg(book.dueCount).arg(book.items.size()).arg(book.learned.size()));
  // Practising and printing both work on the due items, so with none due all three buttons are
  // off, even if the book holds items for later days.
  const bool due = book.dueCount > 0;
  practiceButton_->setEnabled(due);
  printPaperButton_->setEnabled(due);
  printAnswersButton_->setEnabled(due);
}

// showBook() writes the summary itself, so the message has to be set after it.
void MistakeBookTab::showProblem(const QString& message) {
  showBook(MistakeBook{});
  summary_->setText(message);
}
