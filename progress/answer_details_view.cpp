/*
 * Shows one paper's answers as a table, or a one-line note when there is no paper to show. The
 * constructor sets up the columns and a read-only table, then calls showPaper with no paper so
 * that the widget starts in its empty state. Each later showPaper call rebuilds the rows from
 * scratch. The paper is read only during the call and its pointer is not kept.
 */
#include "answer_details_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "fluency.h"
#include "paper_texts.h"

namespace {

const QString kNoDetails =
    QStringLiteral("这张试卷没有答题明细：它是在有答题记录之前交的卷，或者当时明细没能保存。");
// What the seconds column counts, said under the table.
const QString kSecondsCounted = QStringLiteral(
    "用时（秒）：从进入这一题算起（光标来到这一行，或写完上一题），到这一题最后一次改动为止；"
    "出题后直接在第一行作答的那一题，不知道想了多久，不计用时。");
const QString kChooseAPaper = QStringLiteral("选中一张试卷，这里显示每道题的答案和用时。");

// The item has no owner until setItem hands it to the table, which then deletes it.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(alignment | Qt::AlignVCenter);
  return item;
}

}  // namespace

AnswerDetailsView::AnswerDetailsView(QWidget* parent)
    : QWidget(parent),
      note_(new QLabel(this)),
      table_(new QTableWidget(this)),
      secondsNote_(new QLabel(kSecondsCounted, this)) {
  note_->setObjectName(QStringLiteral("detailsNote"));
  note_->setWordWrap(true);
  table_->setObjectName(QStringLiteral("detailsTable"));
  table_->setAccessibleName(QStringLiteral("这张试卷的每道题"));
  secondsNote_->setObjectName(QStringLiteral("secondsNote"));
  secondsNote_->setWordWrap(true);
  QStringList titles;
  for (int c = 0; c < kAnswerColumnCount; ++c) titles << answerColumnTitle(c);
  table_->setColumnCount(kAnswerColumnCount);
  table_->setHorizontalHeaderLabels(titles);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(22);
  table_->horizontalHeader()->setMinimumSectionSize(80);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(note_);
  layout->addWidget(table_, 1);
  layout->addWidget(secondsNote_);
  showPaper(nullptr, false);
}

void AnswerDetailsView::showPaper(const KeptPaper* paper, bool selected) {
  // Cleared before the null test, so no row of the previous paper outlives a call without one.
  table_->setRowCount(0);
  // With no paper, selected decides the note: true says the paper has no details, false asks the
  // user to pick one.
  note_->setText(paper != nullptr ? QString() : selected ? kNoDetails : kChooseAPaper);
  note_->setVisible(paper == nullptr);
  table_->setVisible(paper != nullptr);
  secondsNote_->setVisible(paper != nullptr);
  if (paper == nullptr) return;
  const std::vector<std::optional<double>> seconds = secondsPerAnswer(*paper);
  // The rows must exist before the loop, since setItem ignores a cell outside the table. The row
  // number then indexes both answers and seconds, so the two must run in step.
  table_->setRowCount(static_cast<int>(paper->answers.size()));
  for (int r = 0; r < table_->rowCount(); ++r) {
    const KeptAnswer& a = paper->answers[static_cast<std::size_t>(r)];
    for (int c = 0; c < kAnswerColumnCount; ++c) {
      const bool left = c == kQuestionColumn;
      const Qt::Alignment alignment = c == kMarkColumn ? Qt::AlignHCenter
                                      : left           ? Qt::AlignLeft
                                                       : Qt::AlignRight;
      table_->setItem(r, c,
                      cell(answerCellText(a, c, seconds[static_cast<std::size_t>(r)]), alignment));
    }
  }
  table_->resizeColumnsToContents();  // at most 40 rows
}
