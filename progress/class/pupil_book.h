// One pupil of a class, as the family's own book shows a child: the papers, each paper's answers,
// the mistake book and the fact map, all from the pupil's papers as the server keeps them.
#pragma once

#include <QDialog>
#include <chrono>
#include <vector>

#include "kept_answers.h"

class PupilBook : public QDialog {
  Q_OBJECT

 public:
  PupilBook(const QString& name, std::vector<KeptPaper> papers,
            std::chrono::system_clock::time_point now, QWidget* parent = nullptr);

 private:
  std::vector<KeptPaper> papers_;
};
