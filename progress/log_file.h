// Which log the progress book reads: the one named on the command line, 题目.txt in the current
// folder, or the one read last. The window-less exports find their log here too.
#pragma once

#include <QString>

// The log a name stands for, as relative as the name: a folder stands for the log in it, unless
// the folder itself has the log's name; then it is taken as the log, and the reader says that it
// is a folder.
[[nodiscard]] QString logFileFor(const QString& given);

// The log file to start with: the folder (or file) named on the command line, else 题目.txt in
// the current folder, else the file last opened, else 题目.txt in the current folder.
[[nodiscard]] QString startFile(const QString& argument);

// A log read without a problem is the one to start with next time.
void rememberLogFile(const QString& path);
