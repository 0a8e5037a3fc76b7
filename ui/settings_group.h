// The settings controls and their rules: which operations may occur and the limit of each
// (GroupBox2), the question type (GroupBox3) and the question count (Panel3). A limit field is
// usable only while its operation is ticked, and takes whole numbers only. What the controls
// say is handed out as ExerciseSettings; no one else reads them.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <array>

#include "generator.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

class SettingsGroup : public QObject {
 public:
  // Creates GroupBox2, GroupBox3 and Panel3 with their controls on the window, in the layout's
  // first states, and connects their rules.
  explicit SettingsGroup(QWidget* window);

  // The settings part of the window's creation handler: the first item of each list, and each
  // limit field enabled exactly when its check box is ticked.
  void FormCreate();

  // What the controls say now. questionCount is the chosen count (10 to 40), or 0 while the
  // count list shows typed text and so chooses none.
  [[nodiscard]] ExerciseSettings settings() const;
  // Puts saved settings into the controls, as if chosen by hand: a count or step count the lists
  // do not hold chooses their first item. Each limit field follows its check box again.
  void apply(const ExerciseSettings& settings);
  // Settings the parent locked: every control disabled for good, each (and its group) telling
  // `reason` on hover and to a screen reader.
  void lock(const QString& reason);

  // The focus chain's pieces: the operations with their limits, and the question type with
  // the count.
  [[nodiscard]] QList<QWidget*> operationStops() const;
  [[nodiscard]] QList<QWidget*> typeAndCountStops() const;
  [[nodiscard]] QList<QLabel*> labelsSizedToText() const;
  [[nodiscard]] QWidget* firstControl() const;

  void CheckBox1Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void CheckBox4Click();
  // A limit field's key filter: true when the typed text was refused (and so swallowed).
  bool Edit1KeyPress(const QString& typed);
  bool Edit2KeyPress(const QString& typed);
  bool Edit3KeyPress(const QString& typed);
  bool Edit4KeyPress(const QString& typed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void keepFieldWithBox(int n);
  bool refuseLimitKey(QLineEdit* field, const QString& typed);

  QWidget* window_;
  QGroupBox* groupBox2_ = nullptr;
  QGroupBox* groupBox3_ = nullptr;
  QFrame* panel3_ = nullptr;
  std::array<QLabel*, 4> withinLabels_{};    // Label1..4
  std::array<QCheckBox*, 4> limitBoxes_{};   // CheckBox1..4
  std::array<QLineEdit*, 4> limitFields_{};  // Edit1..4
  QLabel* label5_ = nullptr;
  QCheckBox* checkBox5_ = nullptr;  // 允许括号, never enabled
  QCheckBox* checkBox7_ = nullptr;  // 允许负数
  QCheckBox* checkBox8_ = nullptr;  // 允许小数, never enabled
  QComboBox* comboBox1_ = nullptr;  // steps
  QLabel* label126_ = nullptr;
  QComboBox* comboBox2_ = nullptr;  // question count
};
