// The 错题本 tab of the progress book: the mistakes still to be learned, with what the child
// wrote and when each comes back, and the ones learned. The window feeds it the book and
// answers its three buttons ("练习错题", "打印错题卷", "打印错题答案").
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "mistake_book.h"

class QLabel;
class QPushButton;
class QTableView;

// The items of the book, or the learned ones, as table rows.
class MistakeTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum class Kind { kInBook, kLearned };
  MistakeTableModel(Kind kind, QObject* parent);

  void setItems(std::vector<MistakeItem> items, std::size_t dueCount, LocalDay today);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role) const override;

 private:
  Kind kind_;
  std::vector<MistakeItem> items_;
  std::size_t dueCount_ = 0;
  LocalDay today_{};
};

class MistakeBookTab : public QWidget {
  Q_OBJECT

 public:
  explicit MistakeBookTab(QWidget* parent = nullptr);

  void showBook(const MistakeBook& book);
  // What the store says when there is no book to show (no store yet, a file not ours…).
  void showProblem(const QString& message);

  // The due items, most overdue first, for the mistake paper and its answer key.
  [[nodiscard]] const QStringList& dueQuestions() const { return dueQuestions_; }
  [[nodiscard]] const QStringList& dueAnswers() const { return dueAnswers_; }

 signals:
  void practiceRequested();
  void printPaperRequested();
  void printAnswersRequested();

 private:
  QLabel* summary_;
  QLabel* rules_;  // how an item moves on, in one line
  QPushButton* practiceButton_;
  QPushButton* printPaperButton_;
  QPushButton* printAnswersButton_;
  MistakeTableModel* itemsModel_;
  MistakeTableModel* learnedModel_;
  QTableView* itemsView_;
  QTableView* learnedView_;
  QStringList dueQuestions_;
  QStringList dueAnswers_;
};
