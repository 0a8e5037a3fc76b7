// The printer as a line-oriented text device, so the printed lines can be tested.
#pragma once

#include <QFont>
#include <QString>

class LineDevice {
 public:
  virtual ~LineDevice() = default;
  virtual void open() = 0;  // begins the job; throws std::runtime_error when it cannot
  virtual void setFont(const QFont& font) = 0;
  virtual void writeLine(const QString& line) = 0;
  // The next line starts a page of its own (one paper of a stack each); a device without pages
  // goes on as before.
  virtual void newPage() {}
  virtual void close() = 0;  // ends the job
};
