// Qt's own texts (the boxes' "确定", the file and print dialogs, a field's context menu) in the
// language of the rest of both programs, whatever language the user's desktop speaks.
#pragma once

// Installs Qt's Simplified Chinese translation on the application; warns when it is missing.
void loadQtChineseTexts();
