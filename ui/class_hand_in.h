// A joined child's window: the class's sender for its folder, woken by every paper kept.
#pragma once

#include <QString>

class TForm1;

// Nothing happens for a folder without 班级.ini: no thread, no network.
void sendPapersToClass(TForm1& form, const QString& folder);
