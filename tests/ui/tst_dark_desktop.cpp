// The real window on a desktop with a dark theme: its colours were drawn for a light window, so
// it keeps one of its own, and every answer, question and setting is dark ink on a light ground.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <vector>

#include "form_fixture.h"
#include "program_start.h"
#include "settings_folder.h"

namespace {

// A dark desktop theme as Qt gets it from the platform (Adwaita dark, Breeze Dark).
QPalette darkDesktop() {
  QPalette p(QColor(53, 53, 53));  // button and window
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text,
                    QPalette::BrightText, QPalette::ToolTipText})
    p.setColor(role, QColor(238, 238, 236));
  p.setColor(QPalette::Base, QColor(45, 45, 45));
  p.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
  return p;
}

int luma(QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; }

struct Ink {
  int darkPixels = 0;  // luma below 110: black, navy, green, teal, red, purple text
  int groundLuma = 0;  // the median pixel: the ground the text stands on
};

Ink inkOf(const QImage& picture) {
  std::vector<int> lumas;
  Ink ink;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const int l = luma(picture.pixel(x, y));
      lumas.push_back(l);
      if (l < 110) ++ink.darkPixels;
    }
  }
  std::nth_element(lumas.begin(), lumas.begin() + lumas.size() / 2, lumas.end());
  ink.groundLuma = lumas[lumas.size() / 2];
  return ink;
}

std::vector<Question> sameTenQuestions() {
  return std::vector<Question>(10, question("2＋3＝", "5"));
}

}  // namespace

class TestDarkDesktop : public QObject {
  Q_OBJECT

  QPalette desktop_;

 private slots:
  void initTestCase() {
    keepTestSettings();
    prepareApplication();
    desktop_ = QApplication::palette();
  }
  void cleanup() { QApplication::setPalette(desktop_); }

  void darkInkOnLightGround_data() {
    QTest::addColumn<bool>("darkFirst");  // the theme set before the window opens, or after
    QTest::addColumn<QString>("control");
    for (const bool darkFirst : {true, false}) {
      const char* when = darkFirst ? "dark at start" : "dark later";
      for (const char* control :
           {"s1", "T1", "Edit1", "ComboBox1", "ComboBox2", "Label1", "Label126", "CheckBox1",
            "CheckBox7", "Button1", "Label129", "GroupBox2"}) {
        QTest::addRow("%s: %s", when, control) << darkFirst << QString::fromLatin1(control);
      }
    }
  }

  void darkInkOnLightGround() {
    QFETCH(bool, darkFirst);
    QFETCH(QString, control);
    if (darkFirst) QApplication::setPalette(darkDesktop());
    FormFixture f(sameTenQuestions());
    if (!darkFirst) {
      QApplication::setPalette(darkDesktop());
      QCoreApplication::processEvents();  // the new palette reaches the widgets by posted events
    }
    f.press(QStringLiteral("Button1"));
    QTest::keyClicks(f.control(QStringLiteral("s1")), QStringLiteral("42"));

    QWidget* w = f.control(control);
    const QImage window = f.form().grab().toImage();
    const Ink ink = inkOf(window.copy(QRect(w->mapTo(&f.form(), QPoint(0, 0)), w->size())));
    QVERIFY2(ink.groundLuma > 170, qPrintable(QStringLiteral("ground %1").arg(ink.groundLuma)));
    QVERIFY2(ink.darkPixels >= 8, qPrintable(QStringLiteral("ink %1").arg(ink.darkPixels)));
  }
};

QTEST_MAIN(TestDarkDesktop)
#include "tst_dark_desktop.moc"
