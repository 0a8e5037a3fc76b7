// Answers Qt's print dialog the way a user would: picks "Print to File (PDF)" (in whatever language
// the dialog speaks), names the file, sets the copies and presses the print button; or cancels.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QString>
#include <QTimer>
#include <QtTest>
#include <memory>

class PrintDialogAnswerer {
 public:
  struct Choice {
    QString pdfFile;  // empty: cancel the dialog
    int copies = 1;
  };

  explicit PrintDialogAnswerer(Choice choice) : choice_(std::move(choice)) { arm(); }
  ~PrintDialogAnswerer() { *alive_ = false; }
  PrintDialogAnswerer(const PrintDialogAnswerer&) = delete;
  PrintDialogAnswerer& operator=(const PrintDialogAnswerer&) = delete;

  [[nodiscard]] int dialogsSeen() const { return seen_; }
  [[nodiscard]] const QString& problem() const { return problem_; }  // empty when answered

 private:
  void arm() {
    QTimer::singleShot(10, [alive = alive_, self = this] {
      if (!*alive) return;
      QPointer<QPrintDialog> dialog =
          qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      if (dialog && QTest::qWaitForWindowExposed(dialog) && *alive && dialog) {
        self->answer(*dialog);
      } else if (*alive) {
        self->arm();
      }
    });
  }

  void answer(QPrintDialog& dialog) {
    ++seen_;
    if (choice_.pdfFile.isEmpty()) {
      dialog.reject();
      return;
    }
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("copies"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    if (!printers || !file || !copies || !buttons) {
      problem_ = QStringLiteral("the print dialog has not the controls looked for");
      dialog.reject();
      return;
    }
    // The PDF file is the last entry of the printer list, after the print queues.
    const int pdf = printers->count() - 1;
    if (pdf < 0 || QPrinterInfo::availablePrinterNames().contains(printers->itemText(pdf))) {
      problem_ = QStringLiteral("no PDF entry among the printers");
      dialog.reject();
      return;
    }
    printers->setCurrentIndex(pdf);
    file->setText(choice_.pdfFile);
    copies->setValue(choice_.copies);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }

  Choice choice_;
  int seen_ = 0;
  QString problem_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
