// What the program sets up before its window exists.
#pragma once

// The program's names, the icon, Qt's own texts in Chinese and the font substitutes. Call once,
// right after the QApplication is made.
void prepareApplication();
