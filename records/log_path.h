// Where a folder keeps its exercise log, in Qt's text: every window and command that finds a
// folder's 题目.txt finds it here.
#pragma once

#include <QString>

// 题目.txt: kLogFileName as Qt text.
[[nodiscard]] QString logFileName();

// The log a folder keeps: <folder>/题目.txt, absolute when the folder is.
[[nodiscard]] QString logPathIn(const QString& folder);
