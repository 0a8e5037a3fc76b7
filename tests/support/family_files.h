// A family of two children as their laptop holds it: 小明 and 小红 on the family's list, each
// with a folder of their own holding the log, the answer store (held open, as each child's
// window holds it, so its -wal and -shm are there), a -journal, and 出题设置.ini. A test checks
// that none of these files changes.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <memory>
#include <vector>

#include "answer_store.h"
#include "child_settings.h"
#include "children_list.h"
#include "file_bytes.h"
#include "hand_in.h"
#include "kept_paper.h"
#include "settings_folder.h"

class FamilyFiles {
 public:
  static inline const QStringList kChildren{QStringLiteral("小明"), QStringLiteral("小红")};
  // In each child's folder.
  static inline const QStringList kChildFiles{QStringLiteral("题目.txt"),
                                              QStringLiteral("答题记录.sqlite"),
                                              QStringLiteral("答题记录.sqlite-wal"),
                                              QStringLiteral("答题记录.sqlite-shm"),
                                              QStringLiteral("答题记录.sqlite-journal"),
                                              QStringLiteral("出题设置.ini")};

  // The children's folders are made under root; the list is the one in the test's settings.
  explicit FamilyFiles(const QString& root) {
    QVERIFY(keepTestSettings().size() > 0);
    QFile::remove(ChildrenList::defaultFile());  // the last test's family
    ChildrenList list;
    for (int i = 0; i < kChildren.size(); ++i) {
      const QString folder = QDir(root).filePath(kChildren[i]);
      QVERIFY(QDir().mkpath(folder));
      list.add(kChildren[i], folder);
      stores_.push_back(std::make_unique<AnswerStore>(
          QFile::encodeName(QDir(folder).filePath(QStringLiteral("答题记录.sqlite")))
              .toStdString()));
      ::handIn(*stores_.back(), folder, {samplePaper(10, "", i + 1)});
      // As journal_mode=PERSIST leaves it: a header of zeros, which SQLite takes for no journal.
      writeFile(QDir(folder).filePath(QStringLiteral("答题记录.sqlite-journal")),
                QByteArray(512, '\0') + "left from an earlier transaction");
      ChildSettings(folder).save(ChildSettings::layoutDefaults());
      folders_ << folder;
    }
    for (const QString& file : files())
      QVERIFY2(QFileInfo(file).isFile() && QFileInfo(file).size() > 0, qPrintable(file));
  }

  [[nodiscard]] QString folder(int child) const { return folders_.value(child); }
  [[nodiscard]] QString file(int child, const QString& name) const {
    return QDir(folder(child)).filePath(name);
  }
  [[nodiscard]] static QString listFile() { return ChildrenList::defaultFile(); }

  // Every file of the family: each child's, then the list.
  [[nodiscard]] QStringList files() const {
    QStringList all;
    for (int child = 0; child < folders_.size(); ++child)
      for (const QString& name : kChildFiles) all << file(child, name);
    return all << listFile();
  }

  [[nodiscard]] QMap<QString, QByteArray> bytes() const {
    QMap<QString, QByteArray> all;
    for (const QString& f : files()) all.insert(f, fileBytes(f));
    return all;
  }

 private:
  QStringList folders_;
  std::vector<std::unique_ptr<AnswerStore>> stores_;
};
