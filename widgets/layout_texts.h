// Texts and font families of the layout that the windows and the paper commands use, named once.
// Family names are the layout's; the program registers installed stand-ins for them at start.
#pragma once

#include <QString>

// The caption of "看答案" is also the answer view's state (see PaperSession::Button4Click).
inline const QString kShowAnswers = QStringLiteral("看答案");

// The marks of a handed-in row; a mark label holds the right mark until its first hand-in.
inline const QString kRightMark = QStringLiteral("√");
inline const QString kWrongMark = QStringLiteral("×");

inline const QString kWindowFamily = QStringLiteral("MS Sans Serif");  // every other control
inline const QString kQuestionFamily = QStringLiteral("宋体");         // questions, printout
inline const QString kMarkFamily = QStringLiteral("Tahoma");           // √ and ×
inline const QString kScoreFamily = QStringLiteral("Comic Sans MS");
inline const QString kFaceFamily = QStringLiteral("Wingdings");
inline const QString kHeadingFamily = QStringLiteral("隶书");
