// 班级…: the class book opened from the progress book. The teacher's login is named the libpq way
// (PG* variables, a service in ~/.pg_service.conf, ~/.pgpass); the window asks only the class.
#pragma once

class QWidget;

// Asks the class's name and opens its book in a window of its own; nothing when cancelled.
void openClassBook(QWidget* parent);
