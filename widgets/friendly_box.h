// The friendly box: a gentle modal note titled 友情提示, no icon, one OK. Used where the window
// refuses what the child typed or chose, as opposed to the error box for real failures.
#pragma once

class QString;
class QWidget;

void showFriendlyBox(QWidget* parent, const QString& text);
