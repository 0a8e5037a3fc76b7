// A label whose text must show whole: the face label holds up to three faces in 73 pixels, and
// no installed face font draws three of them that narrow at the layout's 29 pixels.
#pragma once

#include <QMargins>

class QLabel;

// From now on the label draws its text at the largest pixel size, up to its font's own, at which
// the text's ink fits inside the label less `inset`, and places the ink itself by the label's
// alignment (left or centred, top or centred). The label's font, text and colours stay as they
// are; only the drawing changes.
void drawTextFitted(QLabel* label, QMargins inset = {});
