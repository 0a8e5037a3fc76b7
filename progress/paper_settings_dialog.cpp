/*
 * Edits one child's ExerciseSettings in a dialog and checks them by drawing a trial paper. The
 * constructor copies the settings into the widgets, and settings() reads them back into a fresh
 * object; the two must mirror each other field by field. A change to any of these widgets runs
 * showFormsPlan(), which draws a trial and shows how many questions each form gets, or why the
 * draw failed. OK runs paperSettingsProblem() over the same settings and closes the dialog only
 * when it returns an empty string. The lock travels apart from the settings, through setLocked()
 * and locked().
 */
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
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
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
// The position is the ColumnRule value: the dialog casts between the two both ways, so the order
// here must follow the enum.
const QStringList kRuleItems = {QStringLiteral("不限"), QStringLiteral("要"),
                                QStringLiteral("不要")};
const QString kFormsTitle = QStringLiteral("题型");
const QString kCompareRight = QStringLiteral("比大小的右边");
// Position 1 stands for compareWithQuestion being true.
const QStringList kCompareRightItems = {QStringLiteral("一个数"), QStringLiteral("一道算式")};
const QString kShareEvenly = QStringLiteral("一样多");
const QString kShareUnit = QStringLiteral("份");
// %1: the count, %2: the forms with theirs, e.g. 20 道：求得数 10 道，填空 10 道
const QString kFormsPlan = QStringLiteral("%1 道：%2");
const QString kFormCount = QStringLiteral("%1 %2 道");
const QString kFormsJoin = QStringLiteral("，");
// How many shares a form can have; with shares that add up to the count, they are the counts.
constexpr int kMostShare = 40;
// Indexed by QuestionForm, so the order must follow that enum. A form added without an entry here
// would leave a null member pointer at the end, and using it is undefined behaviour.
constexpr std::array<int FormShares::*, kQuestionForms> kShareOf = {
    &FormShares::result, &FormShares::blank, &FormShares::compare, &FormShares::remainder,
    &FormShares::brackets};
const QString kBadLimit = QStringLiteral("%1的范围要是一个整数，但不要太大了哟！");

// A trial paper with a source of its own: the settings' errors show here and not at 出题.
constexpr std::uint64_t kTrialSeed = 1;

}  // namespace

// Works in two stages: first each limit alone, so that the message can name the operation, then a
// whole trial paper for whatever only shows when the settings act together.
QString paperSettingsProblem(const ExerciseSettings& settings) {
  // Add, subtract, multiply, divide: the two arrays here and kOperationNames are read with one
  // index and must share this order.
  const bool enabled[4] = {settings.addEnabled, settings.subEnabled, settings.mulEnabled,
                           settings.divEnabled};
  const std::string* limits[4] = {&settings.addLimit, &settings.subLimit, &settings.mulLimit,
                                  &settings.divLimit};
  for (int i = 0; i < 4; ++i) {
    // The limit of an operation that is switched off is not read, so it may be blank or unusable
    // without stopping OK.
    if (!enabled[i]) continue;
    try {
      (void)toLimit(*limits[i]);
    } catch (const ConversionError&) {
      // The first bad limit ends the check; a second one is reported on the next try.
      return kBadLimit.arg(kOperationNames[i]);
    }
  }
  try {
    // The trial draws the full question count, since a shorter one could succeed where the real
    // paper fails. The constant seed starts each check from the same state, so pressing OK twice
    // on the same settings does not depend on luck.
    XoshiroSource trial(kTrialSeed);
    (void)drawPaper(settings, trial, settings.questionCount);
  } catch (const std::exception& error) {
    // The generator's own words are shown to the user, read as UTF-8.
    return QString::fromUtf8(error.what());
  }
  return {};
}

// Fills the widgets first and connects each one only after its value is set, so that filling does
// not start showFormsPlan() on a half-built dialog.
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
      compareRight_(new QComboBox(this)),
      formsPlan_(new QLabel(this)),
      message_(new QLabel(this)) {
  // A list's name is its label, a screen reader would otherwise read its value alone; named
  // before its first item, whose change a reader may already hear.
  readListsByTheirNames();
  count_->setAccessibleName(kCountName);
  steps_->setAccessibleName(kStepsName);
  carry_->setAccessibleName(kCarry);
  compareRight_->setAccessibleName(kCompareRight);
  borrow_->setAccessibleName(kBorrow);
  setObjectName(QStringLiteral("paperSettingsDialog"));
  setWindowTitle(kTitle);
  count_->setObjectName(QStringLiteral("countBox"));
  for (int i = 0; i < kCountItems.size(); ++i)
    count_->addItem(kCountItems[i], kFirstCount + kCountStep * i);
  // findData() gives -1 for a count that is not in the list. It becomes 0, so the first item is
  // shown and is also what settings() then returns.
  count_->setCurrentIndex(std::max(0, count_->findData(s.questionCount)));
  steps_->setObjectName(QStringLiteral("stepsBox"));
  steps_->addItems(kStepItems);
  // Steps 1 to 3 are items 0 to 2. A value outside is pulled in first: 0 opens as item 0, 5 as
  // item 2.
  steps_->setCurrentIndex(std::clamp(s.stepCount, 1, 3) - 1);
  negative_->setObjectName(QStringLiteral("negativeBox"));
  negative_->setChecked(s.allowNegative);
  answerWithin_->setObjectName(QStringLiteral("answerWithinBox"));
  answerWithin_->setChecked(s.answerWithin);
  carry_->setObjectName(QStringLiteral("carryBox"));
  carry_->addItems(kRuleItems);
  // Relies on kRuleItems standing in the order of ColumnRule, as does borrow_ below.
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

  // These arrays, kNames, operations_ and limits_ go by one index in the order add, sub, mul, div.
  const bool enabled[4] = {s.addEnabled, s.subEnabled, s.mulEnabled, s.divEnabled};
  const std::string limits[4] = {s.addLimit, s.subLimit, s.mulLimit, s.divLimit};
  // Stems of the object names: "add" gives addBox and addLimit.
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
    // One validator, owned by the dialog, serves all four fields. It limits typing, not the text
    // set from the settings, and it lets a field be empty; whether a limit is usable is decided in
    // paperSettingsProblem().
    limits_[i]->setValidator(digits);
    // The word 以内 stands in a separate label, so the field's own name has to carry both the
    // operation and that word.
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

  // The forms: a share for each (求得数 alone by default), what 比大小 compares with, and what a
  // paper of these settings then holds, as the generator plans it.
  auto* forms = new QGroupBox(kFormsTitle, this);
  auto* formRows = new QGridLayout(forms);
  // One row per form, its row number being the form's enum value: name, share, unit.
  for (int f = 0; f < kQuestionForms; ++f) {
    const auto form = static_cast<QuestionForm>(f);
    const std::string_view key = formKey(form);
    const std::string_view name = formName(form);
    auto* share = new QSpinBox(forms);
    shares_[f] = share;
    // A string_view need not end in a null character, so its size is passed along; the same holds
    // for the name below.
    share->setObjectName(QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())) +
                         QStringLiteral("Share"));
    share->setRange(0, kMostShare);
    // The spin box clamps to its range, so a stored share of 55 opens as 40 and would be returned
    // as 40.
    share->setValue(s.forms.*kShareOf[f]);
    const QString shown = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    share->setAccessibleName(shown);
    formRows->addWidget(new QLabel(shown, forms), f, 0);
    formRows->addWidget(share, f, 1);
    formRows->addWidget(new QLabel(kShareUnit, forms), f, 2);
    // Connected after setValue() on purpose: showFormsPlan() reads all of shares_, and the entries
    // for later rows are still null while this loop runs.
    connect(share, &QSpinBox::valueChanged, this, &PaperSettingsDialog::showFormsPlan);
  }
  compareRight_->setObjectName(QStringLiteral("compareRightBox"));
  compareRight_->addItems(kCompareRightItems);
  compareRight_->setCurrentIndex(s.forms.compareWithQuestion ? 1 : 0);
  formRows->addWidget(new QLabel(kCompareRight, forms), kQuestionForms, 0);
  // Placed in the row after the last form, so it moves down by itself when a form is added; it
  // spans the share and unit columns.
  formRows->addWidget(compareRight_, kQuestionForms, 1, 1, 2);
  auto* evenly = new QPushButton(kShareEvenly, forms);
  evenly->setObjectName(QStringLiteral("shareEvenlyButton"));
  formRows->addWidget(evenly, kQuestionForms + 1, 0);
  // Under both columns, where a long plan has the dialog's width.
  formsPlan_->setObjectName(QStringLiteral("formsPlan"));
  formsPlan_->setWordWrap(true);
  connect(evenly, &QPushButton::clicked, this, &PaperSettingsDialog::shareEvenly);
  connect(compareRight_, &QComboBox::currentIndexChanged, this,
          &PaperSettingsDialog::showFormsPlan);
  connect(count_, &QComboBox::currentIndexChanged, this, &PaperSettingsDialog::showFormsPlan);
  connect(steps_, &QComboBox::currentIndexChanged, this, &PaperSettingsDialog::showFormsPlan);
  // Every setting can change what a paper of forms holds, or whether it can be drawn at all.
  for (QCheckBox* box : {operations_[0], operations_[1], operations_[2], operations_[3], negative_,
                         answerWithin_, noRepeats_, withinTable_})
    connect(box, &QCheckBox::toggled, this, &PaperSettingsDialog::showFormsPlan);
  for (QComboBox* list : {carry_, borrow_})
    connect(list, &QComboBox::currentIndexChanged, this, &PaperSettingsDialog::showFormsPlan);
  for (QLineEdit* limit : limits_)
    connect(limit, &QLineEdit::textChanged, this, &PaperSettingsDialog::showFormsPlan);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept() is overridden here, so OK passes through the check before the dialog can close.
  connect(buttons, &QDialogButtonBox::accepted, this, &PaperSettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &PaperSettingsDialog::reject);

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(operations);
  left->addLayout(type);
  columns->addLayout(left);
  auto* right = new QVBoxLayout;
  right->addWidget(options);
  right->addWidget(forms);
  right->addStretch();
  columns->addLayout(right);
  auto* layout = new QVBoxLayout(this);
  // The folder is named only when there is no child's name to show.
  auto* heading = new QLabel(
      childName.isEmpty() ? kFor.arg(QDir::toNativeSeparators(folder)) : kForChild.arg(childName),
      this);
  heading->setObjectName(QStringLiteral("paperSettingsHeading"));
  layout->addWidget(heading);
  layout->addLayout(columns);
  layout->addWidget(lock_);
  layout->addWidget(formsPlan_);
  layout->addWidget(message_);
  layout->addWidget(buttons);
  // Nothing was connected while the widgets were filled, so the first plan has to be asked for. It
  // must come last, as it reads every input.
  showFormsPlan();
}

// Shares of 3, 0, 2 become 1, 0, 1. Each share that changes sends its own signal, so the plan is
// drawn here twice, the first time for the halfway 1, 0, 2.
void PaperSettingsDialog::shareEvenly() {
  // Every form chosen gets one share; with none chosen beside 求得数 nothing changes.
  for (QSpinBox* share : shares_)
    if (share->value() > 0) share->setValue(1);
}

void PaperSettingsDialog::showFormsPlan() {
  const ExerciseSettings s = settings();
  // Plain forms need no breakdown, which also spares a trial draw on each keystroke in a limit
  // field.
  if (s.forms.plain()) {
    formsPlan_->hide();
    return;
  }
  // Counts what the trial really holds instead of computing it from the shares, so the text cannot
  // drift from how the generator divides them.
  std::array<int, kQuestionForms> counts{};
  try {
    XoshiroSource trial(kTrialSeed);
    for (const Question& q : drawPaper(s, trial, s.questionCount))
      ++counts[static_cast<std::size_t>(q.form)];
  } catch (const std::exception& error) {
    // The reason takes the place of the plan while the user is still editing; it does not block
    // anything, OK makes its own check.
    formsPlan_->setText(QString::fromUtf8(error.what()));
    formsPlan_->show();
    return;
  }
  QStringList parts;
  for (int f = 0; f < kQuestionForms; ++f) {
    // A form can have a share and still get no question, and is then left out of the line.
    if (counts[f] == 0) continue;
    const std::string_view name = formName(static_cast<QuestionForm>(f));
    parts << kFormCount.arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
                 .arg(counts[f]);
  }
  // The joined parts go in last, so no later arg() searches them for place markers.
  formsPlan_->setText(kFormsPlan.arg(s.questionCount).arg(parts.join(kFormsJoin)));
  formsPlan_->show();
}

// Starts from a default object, not from the settings the dialog was opened with. A new field
// therefore has to be both filled in the constructor and read here, or OK would return its
// default.
ExerciseSettings PaperSettingsDialog::settings() const {
  ExerciseSettings s;
  // Reads the number stored with the item, not its text, which carries wording for the user.
  s.questionCount = count_->currentData().toInt();
  s.stepCount = steps_->currentIndex() + 1;
  // Pointers to the fields let one loop write all four operations, in the order used by the
  // constructor.
  bool* enabled[4] = {&s.addEnabled, &s.subEnabled, &s.mulEnabled, &s.divEnabled};
  std::string* limits[4] = {&s.addLimit, &s.subLimit, &s.mulLimit, &s.divLimit};
  for (int i = 0; i < 4; ++i) {
    *enabled[i] = operations_[i]->isChecked();
    *limits[i] = limits_[i]->text().toStdString();
  }
  s.allowNegative = negative_->isChecked();
  s.answerWithin = answerWithin_->isChecked();
  // The reverse of the constructor's cast from rule to list position.
  s.carry = static_cast<ColumnRule>(carry_->currentIndex());
  s.borrow = static_cast<ColumnRule>(borrow_->currentIndex());
  s.noRepeats = noRepeats_->isChecked();
  s.withinTable = withinTable_->isChecked();
  for (int f = 0; f < kQuestionForms; ++f) s.forms.*kShareOf[f] = shares_[f]->value();
  s.forms.compareWithQuestion = compareRight_->currentIndex() == 1;
  return s;
}

// settings() does not include the lock, so a caller has to set it before showing the dialog and
// read it afterwards.
void PaperSettingsDialog::setLocked(bool locked) { lock_->setChecked(locked); }

bool PaperSettingsDialog::locked() const { return lock_->isChecked(); }

// The base accept() is what closes the dialog with an accepted result, so it is called only for
// settings whose trial paper could be drawn. Otherwise the dialog stays open with the input
// untouched.
void PaperSettingsDialog::accept() {
  const QString problem = paperSettingsProblem(settings());
  if (problem.isEmpty()) {
    QDialog::accept();
    return;
  }
  // Settings that draw no paper are not kept: the child's window would refuse them.
  message_->setText(problem);
  // Remains visible during further edits; the next OK replaces the text or closes the dialog.
  message_->show();
}
