// The 熟练度 tab of the progress book: the tables of one-step facts of the operations the child
// practises (a switch shows all), each cell coloured by what the child's answers say, its answers
// in the hover text and in what a screen reader says, and each operation's last 30 days.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>

#include "fact_map.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QTableWidget;

class FactMapTab : public QWidget {
  Q_OBJECT

 public:
  explicit FactMapTab(QWidget* parent = nullptr);

  void showFacts(const FactMap& map);

  // The fact of a cell as the child sees it, with its answer: "7×8＝56", "13－5＝8".
  [[nodiscard]] static QString factText(FactOperation op, int row, int column);
  // A cell's colour and what its hover text says.
  [[nodiscard]] static QColor stateColour(FactState state);
  [[nodiscard]] static QString cellToolTip(FactOperation op, int row, int column,
                                           const FactCell& cell);
  // "加法：最近 30 天 120 题，正确 92%，每题中位 2.4 秒"
  [[nodiscard]] static QString figuresText(FactOperation op, const OperationFigures& figures);

 private:
  void sizeGrid(std::size_t op, int size);  // rows and columns 0 … size − 1
  void showOperations();                    // the practised ones, or all with the switch

  std::array<QLabel*, kFactOperations> figures_{};
  std::array<QTableWidget*, kFactOperations> grids_{};
  std::array<QWidget*, kFactOperations> boxes_{};  // a table with its caption
  std::array<bool, kFactOperations> practised_{};
  QCheckBox* showAll_ = nullptr;
  QGridLayout* gridLayout_ = nullptr;
};
