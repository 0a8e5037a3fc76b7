// What a screen reader hears of a drop-down list that has a name of its own: the name, then the
// item shown. On Linux Qt's own reader gives a list the shown item as its name, so a list read
// alone ("不限") never says what it chooses.
#pragma once

// Installs the rule once; a list without an accessible name, or one that is editable, keeps
// Qt's own reader. Call it before the list is first read.
void readListsByTheirNames();
