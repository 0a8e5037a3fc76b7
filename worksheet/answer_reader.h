// What a screen reader finds in an answer field s<i>: the typed answer as its text, and, while
// the field is read-only after 交卷, a field that takes no typing. Qt's own reader for a line edit
// says "editable" whether or not the field is read-only.
#pragma once

class QAccessibleInterface;
class QLineEdit;

[[nodiscard]] QAccessibleInterface* makeAnswerReader(QLineEdit* field);
