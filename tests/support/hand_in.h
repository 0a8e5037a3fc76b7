// Papers handed in as 算灵宝 keeps them: each one's block at the end of the folder's 题目.txt
// (GBK, its date line from the hand-in time, a score of 100 unless the paper has one) and its
// answers in the folder's 答题记录.sqlite, so the progress book lists the paper with its answers.
#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <vector>

#include "answer_store.h"
#include "file_bytes.h"
#include "kept_answers.h"

// The store may be one the test holds open, as a child's window holds it.
inline void handIn(AnswerStore& store, const QString& folder,
                   const std::vector<KeptPaper>& papers) {
  QFile log(QDir(folder).filePath(QStringLiteral("题目.txt")));
  QVERIFY(log.open(QIODevice::Append));
  for (KeptPaper p : papers) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(p.handedInAtMs);
    p.dateLine = when.toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")).toStdString();
    QString block = QString::fromStdString(p.dateLine) + '\n';
    for (const KeptAnswer& a : p.answers) block += QString::fromStdString(a.question) + '\n';
    if (p.score.empty()) p.score = "100";
    block += QStringLiteral("\n成绩:%1\n用时:1分0秒\n\n").arg(QString::fromStdString(p.score));
    log.write(gbk(block));
    store.keep(p);
  }
}

// A paper drawn and never handed in: its block in 题目.txt with no score, nothing in the store.
inline void drawnOnly(const QString& folder, const QDateTime& when, const QStringList& questions) {
  QFile log(QDir(folder).filePath(QStringLiteral("题目.txt")));
  QVERIFY(log.open(QIODevice::Append));
  QString block = when.toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")) + '\n';
  for (const QString& q : questions) block += q + '\n';
  log.write(gbk(block + '\n'));
}

inline void handIn(const QString& folder, const std::vector<KeptPaper>& papers) {
  AnswerStore store(
      QFile::encodeName(QDir(folder).filePath(QStringLiteral("答题记录.sqlite"))).toStdString());
  handIn(store, folder, papers);
}
