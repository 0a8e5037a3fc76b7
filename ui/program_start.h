// What the program sets up before its window exists.
#pragma once

// The application title 算灵宝 (it names the taskbar entry and the error box), the icon and the
// font substitutes. Call once, right after the QApplication is made.
void prepareApplication();
