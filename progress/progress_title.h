// The progress book's name, its window title and the title of its message boxes.
#pragma once

#include <QString>

inline const QString kProgressTitle = QStringLiteral("算灵宝成绩册");
