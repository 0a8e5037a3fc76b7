/*
 * Presents a line edit to assistive technology as text with a caret, a selection and character
 * positions on screen. No text is cached: each read asks the field at that moment, so the reader
 * follows what is shown. Edits from outside, whether a new value or a change to a part, are turned
 * into one complete text that must pass replaceAll before it reaches the field.
 */
#include "answer_reader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

namespace {

class AnswerReader : public QAccessibleWidget,
                     public QAccessibleTextInterface,
                     public QAccessibleEditableTextInterface {
 public:
  explicit AnswerReader(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {
    // Objects connected to returnPressed are thereby reported as controlled by this field.
    addControllingSignal(QStringLiteral("returnPressed()"));
  }

  // Each base has its own address inside the object, so the cast must name the exact interface
  // before the pointer becomes void*.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    // A read-only answer offers no way to change it.
    if (type == QAccessible::EditableTextInterface && !field()->isReadOnly())
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // Editable is kept the exact opposite of read-only, in step with when interface_cast offers the
  // editing interface.
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = field()->isReadOnly();
    s.editable = !s.readOnly;
    s.selectableText = true;
    return s;
  }

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return field()->text();
    return QAccessibleWidget::text(t);
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t == QAccessible::Value) replaceAll(text);
  }

  // The text interface: the field's characters, caret and selection.
  [[nodiscard]] QString text(int startOffset, int endOffset) const override {
    // For mid a length of -1 means "to the end", so a range such as 3 to 2 would otherwise return
    // the rest of the text.
    if (startOffset > endOffset) return {};
    return field()->text().mid(startOffset, endOffset - startOffset);
  }
  [[nodiscard]] int characterCount() const override {
    return static_cast<int>(field()->text().size());
  }
  [[nodiscard]] int cursorPosition() const override { return field()->cursorPosition(); }
  void setCursorPosition(int position) override { field()->setCursorPosition(position); }
  [[nodiscard]] int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
  void selection(int index, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    // A line edit has at most one selection, index 0; any other index reports the empty range 0 to
    // 0.
    if (index != 0 || !field()->hasSelectedText()) return;
    *startOffset = field()->selectionStart();
    *endOffset = *startOffset + field()->selectionLength();
  }
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int index) override {
    if (index == 0) field()->deselect();
  }
  void setSelection(int index, int startOffset, int endOffset) override {
    // The interface gives an end, the field wants a length: 2 to 5 becomes start 2, length 3.
    if (index == 0) field()->setSelection(startOffset, endOffset - startOffset);
  }
  [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;  // one font, no attributes
    return {};
  }
  [[nodiscard]] QRect characterRect(int offset) const override {
    const QString shown = field()->text();
    // The caret position after the last character has no character, so it gets an empty rectangle
    // too.
    if (offset < 0 || offset >= shown.size()) return {};
    // The answers are short and left-aligned, so they never scroll: a character sits after
    // the text before it.
    const QFontMetrics metrics(field()->font());
    const QRect inside = textArea();
    // In "-12" the character at offset 2 starts one width of "-1" from the left edge; the line is
    // centred vertically.
    const QRect r(inside.left() + metrics.horizontalAdvance(shown.left(offset)),
                  inside.top() + (inside.height() - metrics.height()) / 2,
                  metrics.horizontalAdvance(shown.at(offset)), metrics.height());
    return {field()->mapToGlobal(r.topLeft()), r.size()};
  }
  [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
    return field()->cursorPositionAt(field()->mapFromGlobal(point));
  }
  void scrollToSubstring(int startIndex, int /*endIndex*/) override {
    // Moving the caret is what makes a line edit scroll, so the caret ends up at the start of the
    // substring.
    field()->setCursorPosition(startIndex);
  }

  // The editable text interface, offered only while the field takes answers.
  void deleteText(int startOffset, int endOffset) override {
    replaceText(startOffset, endOffset, QString());
  }
  // An insertion replaces an empty range, just as a deletion replaces a range with empty text.
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    QString changed = field()->text();
    // Replacing 1 to 2 in "-12" with "7" gives "-72". The whole result is validated, not the
    // piece: a "." that is fine alone can be refused beside another.
    changed.replace(startOffset, endOffset - startOffset, text);
    replaceAll(changed);
  }

 private:
  // The constructor accepts nothing but a QLineEdit, so the static cast holds.
  [[nodiscard]] QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }

  // As if typed: nothing while read-only, only what the field's validator lets through, and
  // timed as the child's own edit.
  void replaceAll(const QString& text) {
    if (field()->isReadOnly()) return;
    // The validator may rewrite its input, so it works on a copy, and the rewritten text is what
    // the field gets: ５ arrives as 5.
    QString candidate = text;
    int position = 0;
    if (const QValidator* v = field()->validator();
        v != nullptr && v->validate(candidate, position) == QValidator::Invalid)
      return;
    field()->setText(candidate);
    // setText does not emit textEdited, so without this line listeners for typed changes would
    // miss the edit.
    Q_EMIT field()->textEdited(candidate);
  }

  [[nodiscard]] QRect textArea() const {
    QStyleOptionFrame option;
    option.initFrom(field());
    // initFrom fills in only the general widget options; the style needs the frame width to inset
    // the contents.
    option.lineWidth = field()->hasFrame() ? 1 : 0;
    const QRect contents =
        field()->style()->subElementRect(QStyle::SE_LineEditContents, &option, field());
    return contents.marginsRemoved(field()->textMargins());
  }
};

}  // namespace

// Makes a new reader on each call and keeps no pointer to it, so ownership passes to the caller.
QAccessibleInterface* makeAnswerReader(QLineEdit* field) { return new AnswerReader(field); }
