// Files as the tests state and check them: expected GBK bytes written as readable text, and a
// whole file read or written at once.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QtTest>
#include <stdexcept>

// GBK through an encoder of its own (ICU through Qt, where the program converts with iconv), each
// "\n" written as the log's CR LF unless told otherwise.
inline QByteArray gbk(const QString& text, bool crlf = true) {
  QStringEncoder encoder("GBK");
  QByteArray bytes = encoder(text);
  if (encoder.hasError()) throw std::runtime_error("not GBK: " + text.toStdString());
  return crlf ? bytes.replace("\n", "\r\n") : bytes;
}

// The log lines as GBK bytes, each ended by CR LF.
inline QByteArray gbkLines(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += gbk(line + u'\n');
  return bytes;
}

// The whole file, or nothing when it cannot be read.
inline QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.errorString()));
  QCOMPARE(f.write(bytes), bytes.size());
}
