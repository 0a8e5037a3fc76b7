// The 熟练度 tab of the progress book: the tables of one-step facts, each cell coloured by what
// the child's answers say, its answers in the hover text, and each operation's last 30 days.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>

#include "fact_map.h"

class QLabel;
class QTableWidget;

class FactMapTab : public QWidget {
  Q_OBJECT

 public:
  explicit FactMapTab(QWidget* parent = nullptr);

  void showFacts(const FactMap& map);

  // A cell's colour and what its hover text says.
  [[nodiscard]] static QColor stateColour(FactState state);
  [[nodiscard]] static QString cellToolTip(FactOperation op, int row, int column,
                                           const FactCell& cell);
  // "加法：最近 30 天 120 题，正确 92%，每题中位 2.4 秒"
  [[nodiscard]] static QString figuresText(FactOperation op, const OperationFigures& figures);

 private:
  std::array<QLabel*, kFactOperations> figures_{};
  std::array<QTableWidget*, kFactOperations> grids_{};
};
