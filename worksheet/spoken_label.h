// What a screen reader says for a label whose text alone does not tell what it shows: the mark
// "√" is 对, the clock's "3" is 3分. The spoken name follows the label's text as it changes.
#pragma once

#include <QString>
#include <functional>

class QLabel;

using SpokenText = std::function<QString(const QString& shown)>;

void speakAs(QLabel* label, SpokenText spoken);
