// Reading the family's list: a list of 50, 100 and 200 children (the most a list holds) read
// many times, time per child, which stays flat when reading is linear; and a hand-edited list
// of 30,000 and 100,000 entries, refused as too long, timed until the refusal.
//   bench_children_list
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

#include "children_list.h"

namespace {

QString writeList(const QTemporaryDir& dir, int count) {
  QJsonArray entries;
  for (int i = 0; i < count; ++i)
    entries.append(QJsonObject{{"name", QStringLiteral("孩子%1").arg(i)},
                               {"folder", dir.filePath(QStringLiteral("孩子%1").arg(i))}});
  const QString file = dir.filePath(QStringLiteral("children-%1.json").arg(count));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return {};
  out.write(QJsonDocument(
                QJsonObject{{"format", QStringLiteral("算灵宝的孩子名单")}, {"children", entries}})
                .toJson());
  return file;
}

// Microseconds per read of the list, over `reads` reads.
double microsPerRead(const QString& file, int reads) {
  QElapsedTimer timer;
  timer.start();
  for (int r = 0; r < reads; ++r) {
    try {
      (void)ChildrenList(file).children();
    } catch (const ChildrenError&) {
    }
  }
  return static_cast<double>(timer.nsecsElapsed()) / 1000.0 / reads;
}

}  // namespace

int main() {
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  double perChildAt50 = 0;
  for (const int count : {50, 100, ChildrenList::kMaxChildren}) {
    const double micros = microsPerRead(writeList(dir, count), 200);
    const double perChild = micros / count;
    if (count == 50) perChildAt50 = perChild;
    std::printf("%6d children: %8.1f µs a read, %.2f µs a child (%.2f× the 50's)\n", count, micros,
                perChild, perChild / perChildAt50);
  }
  for (const int count : {30'000, 100'000})
    std::printf("%6d entries: refused in %.1f ms\n", count,
                microsPerRead(writeList(dir, count), 5) / 1000.0);
  return 0;
}
