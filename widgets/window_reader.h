// What a screen reader is told a program's own top-level windows are: windows. Qt calls a bare
// QWidget a client area, which AT-SPI readers announce as "filler".
#pragma once

// Installs the rule once; call it before the first window is shown.
void readWindowsAsWindows();
