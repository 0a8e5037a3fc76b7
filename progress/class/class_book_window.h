// The class book 班级: a class as its teacher sees it, read from the class's server with the
// teacher's login on a thread of its own, so the window never waits on the network. One row per
// pupil (a click opens that pupil's own tabs), the class's facts and the week's common mistakes.
#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <string>

#include "class_book.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

using ClassClock = std::function<std::chrono::system_clock::time_point()>;

class ClassBookWindow : public QWidget {
  Q_OBJECT

 public:
  // conninfo: the teacher's login the libpq way (empty for PG* variables, a service, ~/.pgpass).
  ClassBookWindow(std::string className, std::string conninfo, ClassClock clock = {},
                  QWidget* parent = nullptr);

  // Reads the class again, on the worker.
  void reload();
  [[nodiscard]] const classroom::ClassBook& book() const { return book_; }

 signals:
  void loaded();  // the rows are on screen, or the reason they are not
  void pupilOpened(QWidget* pupilBook);

 private:
  void showBook(classroom::ClassBook book);
  void showProblem(const QString& message);
  void openPupil(int row);
  void exportCsv();

  std::string className_;
  std::string conninfo_;
  ClassClock clock_;
  classroom::ClassBook book_;
  QLabel* status_;
  QTabWidget* tabs_;
  QTableWidget* pupils_;
  QTableWidget* facts_;
  QTableWidget* mistakes_;
  QPushButton* export_;
  QPushButton* reload_;
};
