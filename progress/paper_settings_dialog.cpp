#include "paper_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

#include "layout_texts.h"
#include "list_reader.h"
#include "random_source.h"

namespace {

const QString kTitle = QStringLiteral("出题设置");
const QString kFor = QStringLiteral("%1 里的孩子下一张试卷的设置");
const QString kForChild = QStringLiteral("%1下一张试卷的设置");
const QString kOptionsTitle = QStringLiteral("试卷要求");
const QString kWithin = QStringLiteral("以内");
const QString kAnswerWithin = QStringLiteral("得数也在范围内");
const QString kCarry = QStringLiteral("进位");
const QString kBorrow = QStringLiteral("退位");
const QString kNoRepeats = QStringLiteral("不出重复题");
const QString kWithinTable = QStringLiteral("乘除在口诀表内");
const QString kLock = QStringLiteral("锁定，孩子不能改");
const QStringList kRuleItems = {QStringLiteral("不限"), QStringLiteral("要"),
                                QStringLiteral("不要")};
const QString kBadLimit = QStringLiteral("%1的范围要是一个整数，但不要太大了哟！");

// A trial paper with a source of its own: the settings' errors show here and not at 出题.
constexpr std::uint64_t kTrialSeed = 1;

}  // namespace

QString paperSettingsProblem(const ExerciseSettings& settings) {
  const bool enabled[4] = {settings.addEnabled, settings.subEnabled, settings.mulEnabled,
                           settings.divEnabled};
  const std::string* limits[4] = {&settings.addLimit, &settings.subLimit, &settings.mulLimit,
                                  &settings.divLimit};
  for (int i = 0; i < 4; ++i) {
    if (!enabled[i]) continue;
    try {
      (void)toLimit(*limits[i]);
    } catch (const ConversionError&) {
      return kBadLimit.arg(kOperationNames[i]);
    }
  }
  try {
    XoshiroSource trial(kTrialSeed);
    (void)drawPaper(settings, trial, settings.questionCount);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
  return {};
}

PaperSettingsDialog::PaperSettingsDialog(const ExerciseSettings& s, const QString& folder,
                                         const QString& childName, QWidget* parent)
    : QDialog(parent),
      count_(new QComboBox(this)),
      steps_(new QComboBox(this)),
      negative_(new QCheckBox(kAllowNegative, this)),
      answerWithin_(new QCheckBox(kAnswerWithin, this)),
      carry_(new QComboBox(this)),
      borrow_(new QComboBox(this)),
      noRepeats_(new QCheckBox(kNoRepeats, this)),
      withinTable_(new QCheckBox(kWithinTable, this)),
      lock_(new QCheckBox(kLock, this)),
      message_(new QLabel(this)) {
  // A list's name is its label, a screen reader would otherwise read its value alone; named
  // before its first item, whose change a reader may already hear.
  readListsByTheirNames();
  count_->setAccessibleName(kCountName);
  steps_->setAccessibleName(kStepsName);
  carry_->setAccessibleName(kCarry);
  borrow_->setAccessibleName(kBorrow);
  setObjectName(QStringLiteral("paperSettingsDialog"));
  setWindowTitle(kTitle);
  count_->setObjectName(QStringLiteral("countBox"));
  for (int i = 0; i < kCountItems.size(); ++i)
    count_->addItem(kCountItems[i], kFirstCount + kCountStep * i);
  count_->setCurrentIndex(std::max(0, count_->findData(s.questionCount)));
  steps_->setObjectName(QStringLiteral("stepsBox"));
  steps_->addItems(kStepItems);
  steps_->setCurrentIndex(std::clamp(s.stepCount, 1, 3) - 1);
  negative_->setObjectName(QStringLiteral("negativeBox"));
  negative_->setChecked(s.allowNegative);
  answerWithin_->setObjectName(QStringLiteral("answerWithinBox"));
  answerWithin_->setChecked(s.answerWithin);
  carry_->setObjectName(QStringLiteral("carryBox"));
  carry_->addItems(kRuleItems);
  carry_->setCurrentIndex(static_cast<int>(s.carry));
  borrow_->setObjectName(QStringLiteral("borrowBox"));
  borrow_->addItems(kRuleItems);
  borrow_->setCurrentIndex(static_cast<int>(s.borrow));
  noRepeats_->setObjectName(QStringLiteral("noRepeatsBox"));
  noRepeats_->setChecked(s.noRepeats);
  withinTable_->setObjectName(QStringLiteral("withinTableBox"));
  withinTable_->setChecked(s.withinTable);
  lock_->setObjectName(QStringLiteral("lockBox"));
  message_->setObjectName(QStringLiteral("paperSettingsMessage"));
  message_->setWordWrap(true);
  message_->hide();

  const bool enabled[4] = {s.addEnabled, s.subEnabled, s.mulEnabled, s.divEnabled};
  const std::string limits[4] = {s.addLimit, s.subLimit, s.mulLimit, s.divLimit};
  static const char* const kNames[4] = {"add", "sub", "mul", "div"};
  auto* operations = new QGroupBox(kOperationsTitle, this);
  auto* grid = new QGridLayout(operations);
  // Whole numbers only, as the window's limit fields take them.
  const auto* digits =
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), this);
  for (int i = 0; i < 4; ++i) {
    operations_[i] = new QCheckBox(kOperationNames[i], operations);
    operations_[i]->setObjectName(QString::fromLatin1(kNames[i]) + QStringLiteral("Box"));
    operations_[i]->setChecked(enabled[i]);
    limits_[i] = new QLineEdit(QString::fromStdString(limits[i]), operations);
    limits_[i]->setObjectName(QString::fromLatin1(kNames[i]) + QStringLiteral("Limit"));
    limits_[i]->setValidator(digits);
    limits_[i]->setAccessibleName(kOperationNames[i] + kWithin);
    grid->addWidget(operations_[i], i, 0);
    grid->addWidget(limits_[i], i, 1);
    grid->addWidget(new QLabel(kWithin, operations), i, 2);
  }

  auto* type = new QFormLayout;
  type->addRow(kCountName, count_);
  type->addRow(kStepsName, steps_);
  type->addRow(negative_);

  auto* options = new QGroupBox(kOptionsTitle, this);
  auto* optionRows = new QFormLayout(options);
  optionRows->addRow(answerWithin_);
  optionRows->addRow(withinTable_);
  optionRows->addRow(kCarry, carry_);
  optionRows->addRow(kBorrow, borrow_);
  optionRows->addRow(noRepeats_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &PaperSettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &PaperSettingsDialog::reject);

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(operations);
  left->addLayout(type);
  columns->addLayout(left);
  columns->addWidget(options, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(
      childName.isEmpty() ? kFor.arg(QDir::toNativeSeparators(folder)) : kForChild.arg(childName),
      this);
  heading->setObjectName(QStringLiteral("paperSettingsHeading"));
  layout->addWidget(heading);
  layout->addLayout(columns);
  layout->addWidget(lock_);
  layout->addWidget(message_);
  layout->addWidget(buttons);
}

ExerciseSettings PaperSettingsDialog::settings() const {
  ExerciseSettings s;
  s.questionCount = count_->currentData().toInt();
  s.stepCount = steps_->currentIndex() + 1;
  bool* enabled[4] = {&s.addEnabled, &s.subEnabled, &s.mulEnabled, &s.divEnabled};
  std::string* limits[4] = {&s.addLimit, &s.subLimit, &s.mulLimit, &s.divLimit};
  for (int i = 0; i < 4; ++i) {
    *enabled[i] = operations_[i]->isChecked();
    *limits[i] = limits_[i]->text().toStdString();
  }
  s.allowNegative = negative_->isChecked();
  s.answerWithin = answerWithin_->isChecked();
  s.carry = static_cast<ColumnRule>(carry_->currentIndex());
  s.borrow = static_cast<ColumnRule>(borrow_->currentIndex());
  s.noRepeats = noRepeats_->isChecked();
  s.withinTable = withinTable_->isChecked();
  return s;
}

void PaperSettingsDialog::setLocked(bool locked) { lock_->setChecked(locked); }

bool PaperSettingsDialog::locked() const { return lock_->isChecked(); }

void PaperSettingsDialog::accept() {
  const QString problem = paperSettingsProblem(settings());
  if (problem.isEmpty()) {
    QDialog::accept();
    return;
  }
  // Settings that draw no paper are not kept: the child's window would refuse them.
  message_->setText(problem);
  message_->show();
}
