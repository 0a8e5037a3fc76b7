// A label whose text must show whole: the face label holds up to three faces in 73 pixels, and
// no installed face font draws three of them that narrow at the layout's 29 pixels.
#pragma once

class QLabel;

// From now on the label draws its text at the largest pixel size, up to its font's own, at which
// the text's ink fits inside the label, and centres the ink itself. The label's font, text and
// colours stay as they are; only the drawing changes.
void drawTextFitted(QLabel* label);
