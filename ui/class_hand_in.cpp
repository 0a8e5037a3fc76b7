#include "class_hand_in.h"

#include <QDir>
#include <QFile>
#include <memory>

#include "class_link.h"
#include "class_sender.h"
#include "form1.h"

void sendPapersToClass(TForm1& form, const QString& folder) {
  if (!QFile::exists(QDir(folder).filePath(QString::fromUtf8(classroom::kLinkFileName)))) return;
  // Held by the window's listener: the sender goes with the window, and the hand-in only wakes it.
  auto sender = std::make_shared<classroom::ClassSender>(
      std::filesystem::path(QFile::encodeName(folder).toStdString()));
  form.addPaperKept([sender] { sender->wake(); });
}
