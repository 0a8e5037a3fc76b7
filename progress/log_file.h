// Which log the progress book reads: the one named on the command line, 题目.txt in the current
// folder, or the one read last. The window-less exports find their log here too.
#pragma once

#include <QString>
#include <vector>

#include "children_list.h"

// The log a name stands for, as relative as the name: a folder stands for the log in it, unless
// the folder itself has the log's name; then it is taken as the log, and the reader says that it
// is a folder.
[[nodiscard]] QString logFileFor(const QString& given);

// The log file to start with: the folder (or file) named on the command line; else, with
// children in the family's list, the log of the child shown last, or of the first child when
// that one is no longer listed; else 题目.txt in the current folder, else the file last opened,
// else 题目.txt in the current folder.
[[nodiscard]] QString startFile(const QString& argument, const std::vector<Child>& children = {});

// A log read without a problem is the one to start with next time.
void rememberLogFile(const QString& path);
// The child whose records the window shows: the one to start with next time.
void rememberChildShown(const Child& child);
