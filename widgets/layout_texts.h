// Texts and font families of the layout that the windows and the paper commands use, named once.
// Family names are the layout's; the program registers installed stand-ins for them at start.
#pragma once

#include <QString>
#include <QStringList>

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

// The settings' controls, in the window and in the progress book's 出题设置: the operations in the
// order of ExerciseSettings (and of the fact map's tables), the lists' names and items.
inline const QString kOperationsTitle = QStringLiteral("运算符号和范围");
inline const QString kOperationNames[4] = {QStringLiteral("加法"), QStringLiteral("减法"),
                                           QStringLiteral("乘法"), QStringLiteral("除法")};
inline const QString kAllowNegative = QStringLiteral("允许负数");
inline const QString kStepsName = QStringLiteral("运算步数");
inline const QStringList kStepItems = {QStringLiteral("单步"), QStringLiteral("两步"),
                                       QStringLiteral("三步")};
inline const QString kCountName = QStringLiteral("题量");
// Item i of the count list is kFirstCount + kCountStep × i questions.
inline const QStringList kCountItems = {QStringLiteral("10 道"), QStringLiteral("15 道"),
                                        QStringLiteral("20 道"), QStringLiteral("25 道"),
                                        QStringLiteral("30 道"), QStringLiteral("35 道"),
                                        QStringLiteral("40 道")};
inline constexpr int kFirstCount = 10;
inline constexpr int kCountStep = 5;
