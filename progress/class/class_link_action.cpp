/*
 * Joins a folder to a class or takes it out, and keeps a ClassSender running for the folder set,
 * with its status in a label. Setting another folder, leaving and the end of a join all go through
 * restartSender, which reads the link again and sets button, label and sender from it. The
 * sender's passes and the join's outcome start on other threads and come back as queued calls, so
 * show and joined run on this object's own thread. joining_ spans the whole join and bars a second
 * one.
 */
#include "class_link_action.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "class_error.h"
#include "class_link.h"
#include "error_guard.h"
#include "named_button.h"
#include "progress_title.h"

namespace {

const QString kJoin = QStringLiteral("加入班级…");
const QString kLeave = QStringLiteral("退出班级…");
const QString kAskLine = QStringLiteral("把老师给的那一行班级连接整行粘贴在这里：");
const QString kJoining = QStringLiteral("正在连接班级的服务器…");
const QString kJoined = QStringLiteral("已加入班级。以后交的试卷会送到班级。");
const QString kAskLeave =
    QStringLiteral("退出班级后，交的试卷不再送到班级；已经交的试卷都还留在这台电脑上。要退出吗？");
const QString kLeft = QStringLiteral("已退出班级。");

// encodeName turns the name into the bytes the file system uses, so a folder with Chinese in its
// name is found.
std::filesystem::path pathOf(const QString& folder) {
  return std::filesystem::path(QFile::encodeName(folder).toStdString());
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ClassLinkAction::ClassLinkAction(QWidget* parent, AskLine ask)
    : QObject(parent),
      parent_(parent),
      ask_(std::move(ask)),
      button_(makeButton(parent, QStringLiteral("classJoinButton"), kJoin)),
      status_(new QLabel(parent)) {
  status_->setObjectName(QStringLiteral("classStatusLabel"));
  status_->hide();
  // No folder is set yet; restartSender enables the button once there is one.
  button_->setEnabled(false);
  connect(button_, &QPushButton::clicked, this,
          [this] { runGuarded(parent_, [this] { joinOrLeave(); }); });
}

// The sender goes first, while the rest of this object and its QObject base are still whole.
ClassLinkAction::~ClassLinkAction() { sender_.reset(); }

void ClassLinkAction::setFolder(const QString& folder) {
  // Setting the same folder again leaves the running sender and its status line alone.
  if (folder == folder_) return;
  folder_ = folder;
  restartSender();
}

void ClassLinkAction::restartSender() {
  // The old sender is gone before a new one is made, so this object never holds two.
  sender_.reset();
  status_->clear();
  status_->hide();
  // A change of folder during a join must not bring the button back; joined does that.
  button_->setEnabled(!folder_.isEmpty() && !joining_);
  bool linked = false;
  try {
    linked = !folder_.isEmpty() && classroom::readClassLink(pathOf(folder_)).has_value();
  } catch (const classroom::ClassError&) {
    linked = true;  // a 班级.ini we cannot read: leaving it is the way out
  }
  button_->setText(linked ? kLeave : kJoin);
  // A folder without a link gets no sender, and its status line stays hidden.
  if (!linked) return;
  // The sender's thread hands each pass back to the window's thread.
  QPointer<ClassLinkAction> self(this);
  sender_ = std::make_unique<classroom::ClassSender>(pathOf(folder_),
                                                     [self](const classroom::SendResult& result) {
                                                       QMetaObject::invokeMethod(
                                                           self.data(),
                                                           [self, result] {
                                                             if (self) self->show(result);
                                                           },
                                                           Qt::QueuedConnection);
                                                     });
}

void ClassLinkAction::show(const classroom::SendResult& result) {
  const QString line = QString::fromStdString(classroom::statusLine(result));
  status_->setText(line);
  // An empty line hides the label, yet statusShown still carries it to listeners.
  status_->setVisible(!line.isEmpty());
  emit statusShown(line);
}

void ClassLinkAction::joinOrLeave() {
  // This is public and can be called without the button, so the button's conditions are checked
  // again here.
  if (folder_.isEmpty() || joining_) return;
  const std::filesystem::path folder = pathOf(folder_);
  // Starts true so that a link that cannot be read takes the leaving path, matching the text
  // restartSender gives the button.
  bool linked = true;
  try {
    linked = classroom::readClassLink(folder).has_value();
  } catch (const classroom::ClassError&) {
  }
  if (linked) {
    QMessageBox ask(QMessageBox::Question, kProgressTitle, kAskLeave,
                    QMessageBox::Yes | QMessageBox::No, parent_);
    if (ask.exec() != QMessageBox::Yes) return;
    classroom::leaveClass(folder);
    // Only after leaveClass, since the folder is read anew to choose the button's text and whether
    // a sender runs.
    restartSender();
    QMessageBox done(QMessageBox::Information, kProgressTitle, kLeft, QMessageBox::Ok, parent_);
    done.exec();
    return;
  }
  const QString line =
      ask_ ? ask_(parent_) : QInputDialog::getText(parent_, kProgressTitle, kAskLine);
  // A cancelled dialog gives an empty line and ends here like a blank one, before any state has
  // changed.
  if (line.trimmed().isEmpty()) return;
  // The check logs in once: on a thread of its own, so the window never waits for the network.
  joining_ = true;
  button_->setEnabled(false);
  status_->setText(kJoining);
  status_->show();
  QPointer<ClassLinkAction> self(this);
  // The thread is detached and may outlast the window, so it holds copies and a QPointer. The
  // copied folder also keeps the join with the child it was asked for if another is shown
  // meanwhile.
  std::thread([self, folder, text = line.trimmed().toStdString()] {
    QString message;
    // An exception leaving the thread's function would end the program; its text travels back as
    // the message instead.
    try {
      classroom::joinClass(folder, text, classroom::passwordFile(), nowMs());
    } catch (const std::exception& e) {
      message = QString::fromUtf8(e.what());
    }
    QMetaObject::invokeMethod(
        self.data(),
        [self, message] {
          if (self) self->joined(message);
        },
        Qt::QueuedConnection);
  }).detach();
}

void ClassLinkAction::joined(const QString& message) {
  // Cleared before restartSender, which would otherwise leave the button disabled. The restart
  // follows a failed join too, to take away the connecting line.
  joining_ = false;
  restartSender();
  // An empty message means that joinClass returned without throwing.
  if (!message.isEmpty()) {
    showErrorBox(parent_, message);
    return;
  }
  QMessageBox done(QMessageBox::Information, kProgressTitle, kJoined, QMessageBox::Ok, parent_);
  done.exec();
}
