// What the progress book tells about the file it read: the empty state, a file it cannot read,
// the lines it skipped.
#pragma once

#include <QString>
#include <QStringList>

#include "log_reader.h"

inline const QString kEmptyLog =
    QStringLiteral("还没有练习记录：在算灵宝里出题、交卷后，这里会显示成绩。");

// The lines to show above the table for this file, the empty state included; none when all is
// well.
[[nodiscard]] QStringList logMessages(const QString& path, const LogContents& log);
// Whether the file could not be read at all (the command line's export then fails).
[[nodiscard]] bool logUnreadable(const LogContents& log);
