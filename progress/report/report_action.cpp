/*
 * Runs a modal dialog that offers recent weeks and prints the chosen week's report or saves it as
 * a PDF. Both buttons gather their figures on the click through one shared lambda, from the log
 * and kept papers passed in and the daily task of the log's folder. The clock is read once per
 * dialog, so the week list, the figures and the date on the page agree even when midnight passes
 * while it is open.
 */
#include "report_action.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "daily_task_file.h"
#include "day_states.h"
#include "error_guard.h"
#include "export_file.h"
#include "named_button.h"
#include "report_page.h"
#include "weekly_figures.h"

namespace {

const QString kButton = QStringLiteral("每周报告…");
const QString kDialogTitle = QStringLiteral("每周报告");
const QString kWeek = QStringLiteral("哪一周：");
const QString kThisWeek = QStringLiteral("本周（%1）");
const QString kLastWeek = QStringLiteral("上周（%1）");
const QString kSpan = QStringLiteral("%1月%2日—%3月%4日");
const QString kPrint = QStringLiteral("打印…");
const QString kSave = QStringLiteral("存为 PDF…");
const QString kSaveTitle = QStringLiteral("保存每周报告");
const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");
const QString kPdfName = QStringLiteral("%1-每周报告-%2.pdf");
const QString kJob = QStringLiteral("算灵宝 每周报告");
constexpr int kWeeksOffered = 12;

QDate dateOf(LocalDay day) {
  const std::chrono::year_month_day ymd{day};
  return QDate(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
               static_cast<int>(static_cast<unsigned>(ymd.day())));
}

QString spanOf(LocalDay monday) {
  // Six days after Monday is Sunday. Each end carries its own month because a week can cross one:
  // Monday 29 December gives 12月29日—1月4日.
  const QDate m = dateOf(monday), s = dateOf(monday + std::chrono::days{6});
  return kSpan.arg(m.month()).arg(m.day()).arg(s.month()).arg(s.day());
}

}  // namespace

ReportAction::ReportAction(QWidget* parent, Now now, Printer printer,
                           ExportActions::SaveFileName saveFileName)
    : parent_(parent),
      now_(std::move(now)),
      printer_(std::move(printer)),
      saveFileName_(std::move(saveFileName)),
      button_(makeButton(parent, QStringLiteral("weeklyReportButton"), kButton)) {}

void ReportAction::showDialog(const QString& logPath, const QString& child,
                              std::shared_ptr<const LogContents> log,
                              std::shared_ptr<const KeptDetails> kept) {
  const auto now = now_ ? now_() : std::chrono::system_clock::now();
  // A log that belongs to no child is titled with the name of the folder it lies in.
  const QString name = child.isEmpty() ? QFileInfo(logPath).absoluteDir().dirName() : child;
  const LocalDay thisMonday = mondayOf(localDay(now));

  QDialog dialog(parent_);
  dialog.setObjectName(QStringLiteral("weeklyReportDialog"));
  dialog.setWindowTitle(kDialogTitle);
  auto* weeks = new QComboBox(&dialog);
  weeks->setObjectName(QStringLiteral("reportWeekBox"));
  for (int back = 0; back < kWeeksOffered; ++back) {
    // An entry's index is the number of weeks back, and figures() turns it into a Monday again;
    // reordering or inserting entries would report the wrong week.
    const LocalDay monday = thisMonday - std::chrono::days{7 * back};
    const QString span = spanOf(monday);
    weeks->addItem(back == 0 ? kThisWeek.arg(span) : back == 1 ? kLastWeek.arg(span) : span);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QPushButton* print = buttons->addButton(kPrint, QDialogButtonBox::ActionRole);
  print->setObjectName(QStringLiteral("printReportButton"));
  QPushButton* save = buttons->addButton(kSave, QDialogButtonBox::ActionRole);
  save->setObjectName(QStringLiteral("saveReportButton"));
  auto* form = new QFormLayout;
  form->addRow(kWeek, weeks);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);

  // Captures by reference, which holds because exec() keeps these locals alive until the dialog
  // closes. The daily task is looked up again on each click, while log and kept stay as passed in
  // and must not be null.
  auto figures = [&] {
    const LocalDay monday = thisMonday - std::chrono::days{7 * weeks->currentIndex()};
    return weeklyFigures(*log, kept->store.papers, monday, now,
                         weekDayStates(dailyTaskOf(QFileInfo(logPath).absolutePath()),
                                       kept->store.papers, monday, now));
  };
  const QDate made = dateOf(localDay(now));
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(print, &QPushButton::clicked, &dialog, [&] {
    runGuarded(&dialog, [&] {
      // Unlike now_ and saveFileName_, printer_ has no fallback here, so the constructor must be
      // given a callable one.
      const std::unique_ptr<LineDevice> device = printer_(kJob);
      if (!device) return;  // the print dialog was cancelled
      // Gathered before open(), so an exception here leaves the device unopened.
      const WeeklyFigures f = figures();
      device->open();
      device->drawPage([&f, &name, made](QPainter& painter, const QRectF& area) {
        paintWeeklyReport(painter, area, f, name, made);
      });
      device->close();
      // Comes last, so an exception in any step above skips it and does not close the dialog as
      // finished.
      dialog.accept();
    });
  });
  QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
    runGuarded(&dialog, [&] {
      const WeeklyFigures f = figures();
      // The two-argument arg() fills both places in one pass, so a name that itself contains %2 is
      // kept as it is. The date is the reported week's Monday, not today.
      const QString suggested =
          QDir(QFileInfo(logPath).absolutePath())
              .filePath(
                  kPdfName.arg(name, dateOf(f.monday).toString(QStringLiteral("yyyy-MM-dd"))));
      const QString file =
          saveFileName_ ? saveFileName_(&dialog, suggested, kPdfFilter)
                        : QFileDialog::getSaveFileName(&dialog, kSaveTitle, suggested, kPdfFilter);
      if (file.isEmpty()) return;  // cancelled
      // The PDF is built in full before writeExportFile is entered, so a failure while drawing
      // never reaches the chosen file.
      writeExportFile(file, weeklyReportPdf(f, name, made), recordFiles(logPath));
      dialog.accept();
    });
  });
  dialog.exec();
}
