/*
 * Builds the controls that decide what a paper contains and translates between them and
 * ExerciseSettings: settings() reads the controls, apply() writes them back. The arrays of check
 * boxes, limit fields and labels share one index order (add, subtract, multiply, divide), and
 * every method here that pairs a box with its field relies on it. Ticking a box goes through its
 * CheckBoxNClick handler to keepFieldWithBox, which enables or disables the field beside it. Keys
 * and input-method text for a limit field pass through eventFilter first, which lets the field's
 * handler refuse them before the field sees them. After construction FormCreate brings the lists
 * and fields into step, and lock() has to come after any apply().
 */
#include "settings_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <stdexcept>

#include "error_guard.h"
#include "find_control.h"
#include "friendly_box.h"
#include "layout_helpers.h"
#include "limit_key_filter.h"

namespace {

const QString kQuestionTypeTitle = QStringLiteral("题型设定");
// What a screen reader calls the limit fields; the lists go by their names (kStepsName,
// kCountName), and each list's value is its item.
const QString kSpokenLimit = QStringLiteral("%1范围");
const QString kWithin = QStringLiteral(" 以内 ");
const QString kAllowBrackets = QStringLiteral("允许括号");
const QString kAllowDecimals = QStringLiteral("允许小数");
const QString kStepsLabel = QStringLiteral("运算步数  ");
const QString kCountLabel = QStringLiteral("  题量   ");

// A limit field starts with this and falls back to it after a refused key.
const QString kDefaultLimit = QStringLiteral("100");
const QString kWholeNumberPlease = QStringLiteral("请输入一个整数，但不要太大了哟！");

// The tick is set before the constructor connects toggled, so a box that starts ticked runs no
// handler.
QCheckBox* makeCheckBox(QWidget* parent, const QString& name, const QRect& rect,
                        const QString& text, bool checked) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  box->setGeometry(rect);
  box->setFont(pixelFont(kWindowPixels, kWindowFamily));
  setTextColour(box, kTeal);
  box->setChecked(checked);
  return box;
}

QLineEdit* makeLimitField(QWidget* parent, const QString& name, const QRect& rect) {
  auto* field = new QLineEdit(kDefaultLimit, parent);
  field->setObjectName(name);
  field->setGeometry(rect);
  field->setFont(pixelFont(kWindowPixels, kWindowFamily));
  field->setTextMargins(0, 0, 0, 0);
  setTextColour(field, kGreen);
  paint(field, QPalette::Base, kWhite);
  return field;
}

QComboBox* makeList(QWidget* parent, const QString& name, const QRect& rect,
                    const QStringList& items) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->setGeometry(rect);
  list->setEditable(true);
  list->setInsertPolicy(QComboBox::NoInsert);  // typed text never becomes an item
  list->setFont(pixelFont(kWindowPixels, kWindowFamily));
  setTextColour(list, kGreen);
  paint(list, QPalette::Base, kWhite);
  list->addItems(items);
  return list;
}

// Typing into an editable list leaves no entry chosen, even where Qt still remembers the index
// of the last one.
int chosenIndex(const QComboBox* box) {
  // After item 2 is chosen and other text typed over it, Qt may still report index 2; the text no
  // longer matches item 2, so the result is -1. Text that equals the remembered item still counts
  // as that item.
  const int i = box->currentIndex();
  if (i >= 0 && box->isEditable() && box->currentText() != box->itemText(i)) return -1;
  return i;
}

// The settings hold the limits as UTF-8 bytes, which apply() turns back with
// QString::fromStdString, so a limit survives the round trip unchanged.
std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

// The window is the parent of this object and, directly or through the boxes and the panel, of the
// controls. Qt therefore deletes them all with the window, and the raw pointers kept here own
// nothing.
SettingsGroup::SettingsGroup(QWidget* window) : QObject(window), window_(window) {
  const QFont windowFont = pixelFont(kWindowPixels, kWindowFamily);
  groupBox2_ = makeGroupBox(window, QStringLiteral("GroupBox2"), {2, 60, 152, 141},
                            kOperationsTitle, windowFont, kGreen);
  // The colour is copied from the window's palette at this moment, so the window must have its
  // palette before it creates the group.
  paint(groupBox2_, QPalette::Window, window->palette().color(QPalette::Button));
  groupBox3_ = makeGroupBox(window, QStringLiteral("GroupBox3"), {2, 208, 152, 143},
                            kQuestionTypeTitle, windowFont, kGreen);
  groupBox3_->setAutoFillBackground(true);
  panel3_ = makePanel(window, QStringLiteral("Panel3"), {0, 6, 152, 45});
  panel3_->setAutoFillBackground(true);

  // Labels first: the check boxes and fields created later lie above them.
  const int withinTops[4] = {28, 54, 82, 110};
  const int boxTops[4] = {24, 51, 78, 106};
  const int fieldTops[4] = {27, 52, 79, 105};
  // Addition and subtraction start ticked, multiplication and division unticked. The fields are
  // not matched to this until FormCreate.
  const bool checked[4] = {true, true, false, false};
  for (int i = 0; i < 4; ++i) {
    withinLabels_[i] =
        makeLabel(groupBox2_, QStringLiteral("Label%1").arg(i + 1), {101, withinTops[i], 30, 13},
                  kWithin, windowFont, Look::Opaque, Qt::AlignLeft | Qt::AlignVCenter);
    setTextColour(withinLabels_[i], kBlack);
  }
  for (int i = 0; i < 4; ++i) {
    limitBoxes_[i] = makeCheckBox(groupBox2_, QStringLiteral("CheckBox%1").arg(i + 1),
                                  {8, boxTops[i], 53, 20}, kOperationNames[i], checked[i]);
  }
  for (int i = 0; i < 4; ++i) {
    limitFields_[i] =
        makeLimitField(groupBox2_, QStringLiteral("Edit%1").arg(i + 1), {59, fieldTops[i], 40, 18});
    // Puts the field's keys through eventFilter; without it the EditNKeyPress handlers would never
    // be called.
    limitFields_[i]->installEventFilter(this);
    limitFields_[i]->setAccessibleName(kSpokenLimit.arg(kOperationNames[i]));
  }

  label5_ = makeLabel(groupBox3_, QStringLiteral("Label5"), {7, 110, 54, 13}, kStepsLabel,
                      windowFont, Look::Opaque);
  setTextColour(label5_, kTeal);
  checkBox5_ =
      makeCheckBox(groupBox3_, QStringLiteral("CheckBox5"), {7, 24, 80, 20}, kAllowBrackets, false);
  // This box and CheckBox8 start unticked and disabled, and settings() reads neither of them.
  checkBox5_->setEnabled(false);
  checkBox7_ =
      makeCheckBox(groupBox3_, QStringLiteral("CheckBox7"), {8, 52, 81, 20}, kAllowNegative, false);
  checkBox8_ =
      makeCheckBox(groupBox3_, QStringLiteral("CheckBox8"), {8, 80, 77, 20}, kAllowDecimals, false);
  checkBox8_->setEnabled(false);
  comboBox1_ = makeList(groupBox3_, QStringLiteral("ComboBox1"), {68, 107, 60, 21}, kStepItems);
  // A reader lands in an editable list's field; on Linux the list's own name is its text.
  comboBox1_->lineEdit()->setAccessibleName(kStepsName);
  label5_->setBuddy(comboBox1_);

  label126_ = makeLabel(panel3_, QStringLiteral("Label126"), {2, 14, 39, 16}, kCountLabel,
                        pixelFont(13, kWindowFamily), Look::Opaque);
  setTextColour(label126_, kGreen);
  comboBox2_ = makeList(panel3_, QStringLiteral("ComboBox2"), {56, 12, 73, 21}, kCountItems);
  comboBox2_->lineEdit()->setAccessibleName(kCountName);
  label126_->setBuddy(comboBox2_);

  // The filter on the check boxes serves only to swallow Return and Enter; their ticks arrive
  // through the toggled connections below.
  for (QCheckBox* box : {limitBoxes_[0], limitBoxes_[1], limitBoxes_[2], limitBoxes_[3], checkBox5_,
                         checkBox7_, checkBox8_})
    box->installEventFilter(this);
  connect(limitBoxes_[0], &QCheckBox::toggled, this, &SettingsGroup::CheckBox1Click);
  connect(limitBoxes_[1], &QCheckBox::toggled, this, &SettingsGroup::CheckBox2Click);
  connect(limitBoxes_[2], &QCheckBox::toggled, this, &SettingsGroup::CheckBox3Click);
  connect(limitBoxes_[3], &QCheckBox::toggled, this, &SettingsGroup::CheckBox4Click);
}

// Run it once the controls exist. With the first states it leaves Edit1 and Edit2 enabled and
// Edit3 and Edit4 disabled.
void SettingsGroup::FormCreate() {
  comboBox1_->setCurrentIndex(0);
  comboBox2_->setCurrentIndex(0);
  for (int n = 1; n <= 4; ++n) {
    const QString number = QString::number(n);
    // The controls are named "CheckBox1" and "Edit1" but looked up in lower case, so the lookup
    // has to ignore case; a control that is not found ends in the exception below.
    auto* box = findControl<QCheckBox>(window_, QStringLiteral("checkbox") + number);
    auto* field = findControl<QLineEdit>(window_, QStringLiteral("edit") + number);
    if (box == nullptr || field == nullptr) {
      throw std::logic_error("limit control " + number.toStdString() + " is missing");
    }
    field->setEnabled(box->isChecked());
  }
}

// Disabled controls are read like the others: an unticked operation still hands out its limit
// text, and a locked group still reports its settings. The limits leave as text, with no
// conversion to a number here.
ExerciseSettings SettingsGroup::settings() const {
  ExerciseSettings s;
  const int count = chosenIndex(comboBox2_);
  s.questionCount = count >= 0 ? kFirstCount + kCountStep * count : 0;
  const int steps = chosenIndex(comboBox1_);
  // Index 0, 1 and 2 mean 1, 2 and 3 steps. Typed text gives index -1 and falls back to 1 step,
  // whereas an unchosen count is passed on as 0.
  s.stepCount = steps == 1 ? 2 : steps == 2 ? 3 : 1;
  s.addEnabled = limitBoxes_[0]->isChecked();
  s.subEnabled = limitBoxes_[1]->isChecked();
  s.mulEnabled = limitBoxes_[2]->isChecked();
  s.divEnabled = limitBoxes_[3]->isChecked();
  s.addLimit = utf8(limitFields_[0]->text());
  s.subLimit = utf8(limitFields_[1]->text());
  s.mulLimit = utf8(limitFields_[2]->text());
  s.divLimit = utf8(limitFields_[3]->text());
  s.allowNegative = checkBox7_->isChecked();
  return s;
}

void SettingsGroup::apply(const ExerciseSettings& s) {
  // Reverses the sum in settings(). Integer division drops the remainder, so a count lying between
  // two entries would pass for the lower one; the remainder test below rejects it, and the range
  // test rejects counts before the first entry or past the last.
  const int count = (s.questionCount - kFirstCount) / kCountStep;
  const bool listed = (s.questionCount - kFirstCount) % kCountStep == 0 && count >= 0 &&
                      count < comboBox2_->count();
  comboBox2_->setCurrentIndex(listed ? count : 0);
  comboBox1_->setCurrentIndex(s.stepCount >= 1 && s.stepCount <= 3 ? s.stepCount - 1 : 0);
  const bool enabled[4] = {s.addEnabled, s.subEnabled, s.mulEnabled, s.divEnabled};
  const std::string* limits[4] = {&s.addLimit, &s.subLimit, &s.mulLimit, &s.divLimit};
  for (int i = 0; i < 4; ++i) {
    limitBoxes_[i]->setChecked(enabled[i]);
    // Setting the text in code sends no key event, so the saved limit goes in as it stands,
    // without passing the key filter.
    limitFields_[i]->setText(QString::fromStdString(*limits[i]));
    // toggled fires only when a tick really changes, so the field is set here as well and does not
    // depend on the handler having run.
    limitFields_[i]->setEnabled(enabled[i]);
  }
  checkBox7_->setChecked(s.allowNegative);
}

// Call it after FormCreate() and apply(): both enable the field of each ticked operation and would
// open those fields again. startInWorkingFolder keeps this order by calling useSettings before
// lockSettings.
void SettingsGroup::lock(const QString& reason) {
  QList<QWidget*> controls = operationStops() + typeAndCountStops();
  controls << groupBox2_ << groupBox3_ << panel3_;
  for (QWidget* control : controls) {
    control->setToolTip(reason);
    control->setAccessibleDescription(reason);
  }
  // The boxes stay enabled so that their tool tip shows anywhere over them.
  for (QWidget* control : operationStops() + typeAndCountStops()) control->setEnabled(false);
}

// All four boxes come first, then the four fields, not box and field in pairs. lock() uses the
// same list, so a control added here is locked too.
QList<QWidget*> SettingsGroup::operationStops() const {
  QList<QWidget*> stops;
  for (QCheckBox* box : limitBoxes_) stops.append(box);
  for (QLineEdit* field : limitFields_) stops.append(field);
  return stops;
}

QList<QWidget*> SettingsGroup::typeAndCountStops() const {
  return {checkBox7_, checkBox8_, checkBox5_, comboBox1_, comboBox2_};
}

QList<QLabel*> SettingsGroup::labelsSizedToText() const {
  return {withinLabels_[0], withinLabels_[1], withinLabels_[2],
          withinLabels_[3], label5_,          label126_};
}

QWidget* SettingsGroup::firstControl() const { return limitBoxes_[0]; }

// `n` counts from 0 while the handlers' names count from 1. The state is read from the box, so one
// call serves ticking and unticking; the limit text stays in a disabled field and is there again
// when the box is ticked.
void SettingsGroup::keepFieldWithBox(int n) {
  runGuarded(window_, [this, n] { limitFields_[n]->setEnabled(limitBoxes_[n]->isChecked()); });
}
void SettingsGroup::CheckBox1Click() { keepFieldWithBox(0); }
void SettingsGroup::CheckBox2Click() { keepFieldWithBox(1); }
void SettingsGroup::CheckBox3Click() { keepFieldWithBox(2); }
void SettingsGroup::CheckBox4Click() { keepFieldWithBox(3); }

bool SettingsGroup::Edit1KeyPress(const QString& typed) {
  return refuseLimitKey(limitFields_[0], typed);
}
bool SettingsGroup::Edit2KeyPress(const QString& typed) {
  return refuseLimitKey(limitFields_[1], typed);
}
bool SettingsGroup::Edit3KeyPress(const QString& typed) {
  return refuseLimitKey(limitFields_[2], typed);
}
bool SettingsGroup::Edit4KeyPress(const QString& typed) {
  return refuseLimitKey(limitFields_[3], typed);
}

// A refusal replaces the whole field, not just the key: with "25" in the field, typing "x" shows
// the message and leaves "100". Ctrl+V arrives as character 0x16 and is refused in the same way,
// while digits, Backspace and Enter return false and reach the field.
bool SettingsGroup::refuseLimitKey(QLineEdit* field, const QString& typed) {
  if (isLimitText(typed)) return false;
  runGuarded(window_, [this, field] {
    showFriendlyBox(window_, kWholeNumberPlease);
    field->setText(kDefaultLimit);
  });
  return true;
}

// Returning true stops the event before the control sees it; false lets it through.
bool SettingsGroup::eventFilter(QObject* watched, QEvent* event) {
  // A check box here is ticked with Space or the mouse only. The GTK desktop theme also presses
  // buttons with Return and Enter, so an Enter meant for a field (the password, just hidden)
  // would untick the operation that the focus moved on to.
  if (qobject_cast<QCheckBox*>(watched) != nullptr) {
    // The release is swallowed along with the press, so the box never gets half of an Enter
    // keystroke.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
  }
  // The fields in order with their handlers: field n's keys go to EditnKeyPress.
  static constexpr std::array kKeyPress = {
      &SettingsGroup::Edit1KeyPress, &SettingsGroup::Edit2KeyPress, &SettingsGroup::Edit3KeyPress,
      &SettingsGroup::Edit4KeyPress};
  const auto field = std::find(limitFields_.begin(), limitFields_.end(), watched);
  if (field == limitFields_.end()) return QObject::eventFilter(watched, event);

  QString typed;
  if (event->type() == QEvent::KeyPress) {
    typed = typedText(*static_cast<QKeyEvent*>(event));
  } else if (event->type() == QEvent::InputMethod) {
    // Only committed text is judged. While a composition is still open the commit string is empty,
    // and the event passes at the check below.
    typed = static_cast<QInputMethodEvent*>(event)->commitString();
  }
  // Arrows, Delete, Tab and every other type of event end here and go on to the field.
  if (typed.isEmpty()) return false;

  // The position in limitFields_ picks the handler: Edit3 is at index 2, which calls
  // Edit3KeyPress, which in turn works on limitFields_[2]. The two arrays must keep the same
  // order.
  const bool refused = (this->*kKeyPress[field - limitFields_.begin()])(typed);
  if (refused && event->type() == QEvent::InputMethod) {
    // The refused commit is swallowed whole; an empty event ends any composition still shown.
    QInputMethodEvent done;
    // This event comes back through the same filter, but its commit string is empty, so it passes
    // on to the field and does not start another refusal.
    QCoreApplication::sendEvent(watched, &done);
  }
  return refused;
}
