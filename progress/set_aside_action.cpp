/*
 * Runs the button that sets a paper aside or counts it again, and the box that shows the papers
 * set aside. update fits both to the log and the selection; toggle writes the mark through
 * markSetAside and leaves the log in memory as it was. The caller therefore has to read the marks
 * again and call update before the button shows the new state.
 */
#include "set_aside_action.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "named_button.h"
#include "set_aside.h"

namespace {

const QString kSetAside = QStringLiteral("不算这张");
const QString kCountAgain = QStringLiteral("算这张");
const QString kSetAsideTip = QStringLiteral(
    "这张试卷不是这个孩子做的（比如在别人的窗口里做的）：成绩、图表、错题本、熟练度和全家都不"
    "计入它。题目.txt 不会改动，以后还可以再算。");
const QString kCountAgainTip = QStringLiteral("这张试卷又算进成绩、图表、错题本、熟练度和全家。");
const QString kShowSetAside = QStringLiteral("显示不算的试卷（%1 张）");
const QString kNotSetAside = QStringLiteral("没能把这张试卷设为不算：%1。什么都没有改动。");
const QString kNotCounted = QStringLiteral("没能把这张试卷算回来：%1。什么都没有改动。");

}  // namespace

// Both widgets are children of the window, which deletes them; the class only keeps pointers.
SetAsideAction::SetAsideAction(QWidget* window)
    : button_(makeButton(window, QStringLiteral("setAsideButton"), kSetAside)),
      showBox_(new QCheckBox(window)) {
  showBox_->setObjectName(QStringLiteral("showSetAsideBox"));
  // Hidden explicitly, so showing the window does not bring it up before update has found a paper
  // set aside.
  showBox_->hide();
  button_->setToolTip(kSetAsideTip);
}

void SetAsideAction::update(const LogContents& log, int selected, bool folderShown) {
  // The sign is tested before the cast, since -1 would turn into a huge index.
  const bool valid = selected >= 0 && static_cast<std::size_t>(selected) < log.papers.size();
  const bool aside = valid && log.papers[static_cast<std::size_t>(selected)].setAside;
  button_->setText(aside ? kCountAgain : kSetAside);
  button_->setToolTip(aside ? kCountAgainTip : kSetAsideTip);
  button_->setEnabled(valid && folderShown);
  const auto count = std::count_if(log.papers.begin(), log.papers.end(),
                                   [](const LogPaper& p) { return p.setAside; });
  // The text is set even when the box stays hidden. A ticked box remains visible at a count of 0,
  // so it can still be unticked.
  showBox_->setText(kShowSetAside.arg(count));
  // Seen once there is something set aside, and while it is on.
  showBox_->setVisible(count > 0 || showBox_->isChecked());
}

void SetAsideAction::toggle(const QString& folder, const LogContents& log, int paper) {
  // A stale selection or a missing folder is ignored without an error.
  if (paper < 0 || static_cast<std::size_t>(paper) >= log.papers.size() || folder.isEmpty()) return;
  const LogPaper& p = log.papers[static_cast<std::size_t>(paper)];
  // The state wanted, not the present one; it also picks the matching message on failure. Calling
  // again with the same unrefreshed log asks for the same mark, not its opposite.
  const bool aside = !p.setAside;
  try {
    // The paper is identified by its time and its questions, not by its position in the log.
    markSetAside(std::filesystem::path(QFile::encodeName(folder).toStdString()),
                 setAsideKey(p.when.text(), log.questionsOf(p)), aside);
  } catch (const SetAsideError& error) {
    throw std::runtime_error(
        (aside ? kNotSetAside : kNotCounted).arg(QString::fromUtf8(error.what())).toStdString());
  }
}
