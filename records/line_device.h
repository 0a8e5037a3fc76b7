// The printer as a line-oriented text device, so the printed lines can be tested.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class LineDevice {
 public:
  virtual ~LineDevice() = default;
  virtual void open() = 0;  // begins the job; throws std::runtime_error when it cannot
  virtual void setFont(const QFont& font) = 0;
  virtual void writeLine(const QString& line) = 0;
  virtual void close() = 0;  // ends the job
};

// The default printer. open() throws a message that says how to add one when the system has
// none, and a clear message when the printer cannot be opened.
#include "printer_line_device.h"  // NOLINT: needs LineDevice above

// The question labels' font as the printer gets it: 宋体, 10 points. The paper and its answer key
// are printed in it.
[[nodiscard]] QFont printedPaperFont();
// Registers the installed stand-in for that family (Noto Serif CJK SC on Debian) once at start.
void registerPrintedPaperFont();

// The printed paper: three empty lines, "题目", then an empty line and each question.
void printPaper(LineDevice& device, const QFont& font, const QStringList& questions);
