/*
 * Builds the rows of a worksheet on two panels and controls how each is answered, marked and read
 * by a screen reader. The constructor installs the accessibility factories, then creates each
 * row's question, hidden answer, entry and mark, and tags them with dynamic properties. Those
 * properties are the shared state: the factories recognise widgets by them, and the readers take
 * the row count and the question form from them. Afterwards openAnswers sets the count and unlocks
 * the entries, setForm adapts a row to its form, mark shows a verdict and closeAnswers locks the
 * entries.
 */
#include "worksheet.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "answer_entry.h"
#include "answer_reader.h"
#include "layout_texts.h"
#include "looks.h"
#include "spoken_label.h"

namespace {

constexpr int kRowsPerPanel = 20;
constexpr int kRowHeight = 20;
// Row height plus a gap of one pixel. Row j of a panel starts at 4 + 21 × (j - 1), so the
// twentieth covers 403 to 423.
constexpr int kRowPitch = 21;
constexpr int kFontPixels = 13;
// How a screen reader says the marks.
const QString kSpokenRight = QStringLiteral("对");
const QString kSpokenWrong = QStringLiteral("错");

QLabel* makeLabel(QWidget* panel, const QString& name, int left, int top, int width,
                  const QFont& font) {
  auto* label = new QLabel(panel);
  label->setObjectName(name);
  label->setGeometry(left, top, width, kRowHeight);
  label->setFixedSize(width, kRowHeight);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setFont(font);
  // A child label lets its parent's background show through by default, so the Window colour set
  // next needs this to be seen.
  label->setAutoFillBackground(true);
  paint(label, QPalette::Window, kSilver);
  return label;
}

// A form's text is drawn no smaller than this to fit its label.
constexpr int kSmallestFitPixels = 9;

// The label's own font, shrunk until its text fits the label's width.
void fitToWidth(QLabel* label, int pixels) {
  // Starts from the given size and not the label's present one, so a short text regains what a
  // longer one lost. At the smallest size the loop stops even if the text is still too wide.
  QFont font = label->font();
  font.setPixelSize(pixels);
  while (pixels > kSmallestFitPixels &&
         QFontMetrics(font).horizontalAdvance(label->text()) > label->width()) {
    font.setPixelSize(--pixels);
  }
  label->setFont(font);
}

// The row number counts from 1 and runs on through both panels.
const char* const kRowProperty = "worksheetRow";
// Holds the whole paper's count, the same on both panels. Its presence alone marks a widget as a
// worksheet panel, so 0 is a valid value.
const char* const kPaperRowsProperty = "paperRows";
const char* const kAnswerProperty = "hiddenAnswer";
const char* const kFormProperty = "questionForm";  // of an answer label's row, as an int

// A hidden answer label says nothing to a screen reader: the answers are the password's to show.
// Shown, it reads its text as any label does.
class AnswerLabelReader : public QAccessibleWidget {
 public:
  explicit AnswerLabelReader(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const auto* label = static_cast<const QLabel*>(widget());
    // Checked before any kind of text is answered, so a hidden label gives away neither its name
    // nor its description.
    if (label->isHidden()) return {};
    if (t == QAccessible::Name)
      return spokenAnswer(static_cast<QuestionForm>(label->property(kFormProperty).toInt()),
                          label->text());
    return QAccessibleWidget::text(t);
  }
};

// Tells a reader that an answer label's name changed as the label shows or hides.
class AnswerShownWatch : public QObject {
 public:
  // The filter is a child of the label it watches, so the two go together.
  explicit AnswerShownWatch(QLabel* label) : QObject(label) { label->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
      QAccessibleEvent changed(watched, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&changed);
    }
    // The event must go on to the label; this object only listens.
    return false;
  }
};

// A screen reader finds in a panel only the rows of the paper: the empty rows after them hold
// nothing to answer. The panel itself is a plain frame.
class PanelReader : public QAccessibleWidget {
 public:
  explicit PanelReader(QWidget* panel) : QAccessibleWidget(panel, QAccessible::Pane) {}

  // childCount, child and indexOfChild all go through rows(), so an index means the same widget in
  // each of them.
  [[nodiscard]] int childCount() const override { return static_cast<int>(rows().size()); }
  [[nodiscard]] QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> shown = rows();
    if (index < 0 || index >= shown.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(shown[index]);
  }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    // A child that is no widget, or is not among the shown ones, gives -1, since the list never
    // holds a null pointer.
    return static_cast<int>(rows().indexOf(qobject_cast<QWidget*>(child->object())));
  }

 private:
  [[nodiscard]] QList<QWidget*> rows() const {
    // With a count of 25 the first panel offers all of its rows and the second only 21 to 25.
    const int count = widget()->property(kPaperRowsProperty).toInt();
    QList<QWidget*> shown;
    for (QObject* o : widget()->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w == nullptr || w->isWindow()) continue;
      const QVariant row = w->property(kRowProperty);
      // A widget without a row number is kept, as it belongs to the panel and not to an empty row.
      if (!row.isValid() || row.toInt() <= count) shown.append(w);
    }
    return shown;
  }
};

// A panel may be of any widget class, so the property decides and the class name is ignored.
QAccessibleInterface* panelReaders(const QString& /*className*/, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (w == nullptr || !w->property(kPaperRowsProperty).isValid()) return nullptr;
  return new PanelReader(w);
}

QAccessibleInterface* answerLabelReaders(const QString& className, QObject* object) {
  if (className != QLatin1String("QLabel") || !object->property(kAnswerProperty).isValid())
    return nullptr;
  return new AnswerLabelReader(static_cast<QLabel*>(object));
}

// Line edits without a row number are left to Qt's own reader.
QAccessibleInterface* answerReaders(const QString& className, QObject* object) {
  if (className != QLatin1String("QLineEdit") || !object->property(kRowProperty).isValid())
    return nullptr;
  return makeAnswerReader(static_cast<QLineEdit*>(object));
}

}  // namespace

Worksheet::Worksheet(QWidget* panel1, QWidget* panel2) {
  // Before the first row: a reader asked for early would be Qt's own, and Qt keeps it.
  static const bool readersInstalled = [] {
    QAccessible::installFactory(panelReaders);
    QAccessible::installFactory(answerReaders);
    QAccessible::installFactory(answerLabelReaders);
    return true;
  }();
  (void)readersInstalled;
  const QFont questionFont = pixelFont(kFontPixels, kQuestionFamily);
  const QFont plainFont = pixelFont(kFontPixels, kWindowFamily);
  const QFont markFont = pixelFont(kFontPixels, kMarkFamily, true, true);

  QList<QLineEdit*> entries;
  auto* answers = new AnswerValidator(panel1);
  // Each validator is stored at its form's enum value, which is how setForm finds it. Forms other
  // than kCompare and kRemainder share one. All are children of panel1 although entries on panel2
  // use them too, so panel1 must live as long as those entries are in use.
  for (int f = 0; f < kQuestionForms; ++f) {
    const auto form = static_cast<QuestionForm>(f);
    validators_[f] = form == QuestionForm::kCompare || form == QuestionForm::kRemainder
                         ? new FormAnswerValidator(form, panel1)
                         : static_cast<QValidator*>(answers);
  }
  QLineEdit* previous = nullptr;
  for (int i = 1; i <= kRows; ++i) {
    QWidget* panel = i <= kRowsPerPanel ? panel1 : panel2;
    const int j = i <= kRowsPerPanel ? i : i - kRowsPerPanel;
    const int top = 4 + kRowPitch * (j - 1);
    const QString n = QString::number(i);
    WorksheetRow& row = rows_[i - 1];

    row.question = makeLabel(panel, "T" + n, 4, top, 180, questionFont);
    row.result = makeLabel(panel, "result" + n, 188, top, 52, plainFont);
    // Set before the label gets a text: answerLabelReaders knows it by this property, and a reader
    // made earlier would be Qt's own, which does not keep a hidden answer silent.
    row.result->setProperty(kAnswerProperty, true);
    row.result->hide();
    new AnswerShownWatch(row.result);

    row.entry = new QLineEdit(panel);
    row.entry->setObjectName("s" + n);
    row.entry->setProperty(kRowProperty, i);
    row.entry->setGeometry(244, top, 45, kRowHeight);
    row.entry->setFixedSize(45, kRowHeight);
    row.entry->setFrame(false);
    row.entry->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row.entry->setFont(plainFont);
    // Only the starting validator; setForm replaces it to suit the row's question.
    row.entry->setValidator(answers);
    row.entry->setMaxLength(kLongestAnswer);
    entries.append(row.entry);
    paint(row.entry, QPalette::Base, Qt::white);

    row.mark = makeLabel(panel, "ju" + n, 292, top, 17, markFont);
    paint(row.mark, QPalette::WindowText, kRed);
    row.mark->setText(kRightMark);
    row.mark->hide();
    speakAs(row.mark, [](const QString& mark) {
      return mark == kRightMark ? kSpokenRight : mark == kWrongMark ? kSpokenWrong : mark;
    });

    // Tab order runs by row number within each panel; the panels themselves are ordered by
    // the window.
    if (previous && j > 1) QWidget::setTabOrder(previous, row.entry);
    previous = row.entry;
  }
  keys_ = new AnswerKeys(entries, panel1);
  // The entries have their number already; the labels get theirs here. PanelReader::rows keeps
  // widgets without one, so the labels of empty rows would otherwise be offered to a screen
  // reader.
  for (int i = 1; i <= kRows; ++i) {
    const WorksheetRow& r = rows_[i - 1];
    for (QWidget* w : std::initializer_list<QWidget*>{r.question, r.entry, r.result, r.mark})
      w->setProperty(kRowProperty, i);
  }
  panels_ = {panel1, panel2};
  // With a count of 0 no row is offered until openAnswers sets one.
  for (QWidget* panel : panels_) panel->setProperty(kPaperRowsProperty, 0);
}

WorksheetRow Worksheet::row(int i) const {
  // Rows count from 1. The caller gets a copy of the row's pointers, so it can change the widgets
  // but not swap them.
  if (i < 1 || i > kRows) throw std::out_of_range("worksheet row " + std::to_string(i));
  return rows_[i - 1];
}

void Worksheet::openAnswers(int count) {
  keys_->setQuestionCount(count);
  // Rows past the count are unlocked too. Clearing the description removes the verdict mark()
  // left; mark labels, texts and forms stay as they are.
  for (const WorksheetRow& row : rows_) {
    row.entry->setReadOnly(false);
    row.entry->setAccessibleDescription(QString());
  }
  for (QWidget* panel : panels_) {
    // The property comes before the event, because a reader that reacts to the event counts the
    // rows from it.
    panel->setProperty(kPaperRowsProperty, count);
    QAccessibleEvent changed(panel, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&changed);
  }
}

void Worksheet::mark(int i, bool right) {
  // A number outside the sheet throws here, before anything has changed.
  const WorksheetRow& r = row(i);
  r.mark->setText(right ? kRightMark : kWrongMark);
  r.mark->show();
  // The entry carries the verdict as well, so a screen reader can give it there without moving on
  // to the mark.
  r.entry->setAccessibleDescription(right ? kSpokenRight : kSpokenWrong);
}

void Worksheet::closeAnswers() {
  // Read-only and not disabled, so the entries can still take focus and be read.
  for (const WorksheetRow& row : rows_) row.entry->setReadOnly(true);
}

void Worksheet::setForm(int i, QuestionForm form) {
  const WorksheetRow& r = row(i);
  r.entry->setValidator(validators_[static_cast<std::size_t>(form)]);
  // AnswerLabelReader passes this to spokenAnswer, which words the answer by its form.
  r.result->setProperty(kFormProperty, static_cast<int>(form));
  if (form == QuestionForm::kResult) {
    // Only a label a form has shrunk is given its own size back.
    if (r.question->font().pixelSize() != kFontPixels)
      r.question->setFont(pixelFont(kFontPixels, kQuestionFamily));
    if (r.result->font().pixelSize() != kFontPixels)
      r.result->setFont(pixelFont(kFontPixels, kWindowFamily));
    return;
  }
  // Fitting measures the texts the labels hold now, so both must be set before this call; a longer
  // text set later is not fitted. The hidden answer can be measured too, as its width is fixed.
  fitToWidth(r.question, kFontPixels);
  fitToWidth(r.result, kFontPixels);
}

void Worksheet::setAfterLastAnswer(QWidget* next) { keys_->setAfterLast(next); }
