// A LineDevice that keeps what it was told, for checking the printed lines without a printer.
#pragma once

#include <QFont>
#include <QStringList>
#include <stdexcept>

#include "line_device.h"

class RecordingDevice : public LineDevice {
 public:
  QStringList events;  // "open", "font", "close" in the order they came
  QStringList lines;
  QFont font;
  bool failOpen = false;

  void open() override {
    if (failOpen) throw std::runtime_error("There is no default printer currently selected");
    events << QStringLiteral("open");
  }
  void setFont(const QFont& f) override {
    font = f;
    events << QStringLiteral("font");
  }
  void writeLine(const QString& line) override {
    if (events.isEmpty() || events.last() == QStringLiteral("close"))
      throw std::logic_error("line written outside a job");
    lines << line;
  }
  void close() override { events << QStringLiteral("close"); }
};
