// The main window's own colours. The layout gives backgrounds (the worksheet's silver, the white
// fields, the money-green group box) and leaves the rest to the system's colours of a light
// window: on a dark desktop those would put white answers on the white fields. The window keeps
// one light palette whatever the desktop's theme.
#pragma once

#include <QPalette>

[[nodiscard]] QPalette lightPalette();
