// A push button known by its object name, as the window tests find it.
#pragma once

#include <QPushButton>
#include <QString>

inline QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}
