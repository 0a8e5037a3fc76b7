// The layout names Windows fonts; Debian has others. The names stay in the code and Qt is told
// once, at start, which installed family stands in for each.
#pragma once

void registerFontSubstitutes();
