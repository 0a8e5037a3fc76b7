// The controls a paper needs, as plain widgets in their first state, with the worksheet, the
// password and a session wired the way the window wires them. The settings are a plain value the
// test changes, as the window's settings group would hand them out.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "answer_password.h"
#include "paper_session.h"
#include "worksheet.h"

struct WorksheetFixture {
  QWidget window;
  PaperControls c;
  ExerciseSettings settings = firstSettings();
  std::unique_ptr<Worksheet> worksheet;
  AnswerPassword password;
  std::unique_ptr<PaperSession> session;

  explicit WorksheetFixture(PaperSession::QuestionSource questions,
                            PaperSession::LogFactory logs = {},
                            PaperSession::PrinterFactory printers = {}) {
    c.window = &window;
    c.button1 = button("出题", true);
    c.button2 = button("交卷", false);
    c.button3 = button("打印试卷", false);
    c.button4 = button("看答案", false);
    c.edit5 = new QLineEdit(&window);
    c.edit5->setEchoMode(QLineEdit::Password);
    c.edit5->hide();
    c.label6 = label("你的成绩是", false);
    c.lfen = label("", false);
    c.label7 = label("", true);
    c.label127 = label("0", true);
    c.label129 = label("0", true);
    c.groupBox1 = new QGroupBox(QStringLiteral("好好学习天天向上"), &window);
    c.panel1 = new QWidget(c.groupBox1);
    c.panel2 = new QWidget(c.groupBox1);
    c.panel1->hide();
    c.panel2->hide();
    c.timer1 = new QTimer(&window);
    c.timer1->setInterval(1000);
    c.timer2 = new QTimer(&window);
    c.timer2->setInterval(100);

    worksheet = std::make_unique<Worksheet>(c.panel1, c.panel2);
    session = std::make_unique<PaperSession>(
        c, [this] { return settings; }, *worksheet, password, std::move(questions), std::move(logs),
        std::move(printers));
    QObject::connect(c.edit5, &QLineEdit::textChanged, c.edit5, [this] { session->Edit5Change(); });
  }

  [[nodiscard]] WorksheetRow row(int i) const { return worksheet->row(i); }
  void chooseCount(int questions) { settings.questionCount = questions; }
  // Text typed into the count list: it chooses no count.
  void chooseNoCount() { settings.questionCount = 0; }

  // The window's first settings: additions and subtractions to 100, one step, ten questions.
  static ExerciseSettings firstSettings() {
    ExerciseSettings s;
    s.questionCount = 10;
    return s;
  }

 private:
  QPushButton* button(const char* text, bool enabled) {
    auto* b = new QPushButton(QString::fromUtf8(text), &window);
    b->setEnabled(enabled);
    return b;
  }
  QLabel* label(const char* text, bool shown) {
    auto* l = new QLabel(QString::fromUtf8(text), &window);
    l->setVisible(shown);
    return l;
  }
};

// Hands out the given questions in order, like the generator would for a paper.
inline PaperSession::QuestionSource scriptedQuestions(std::vector<Question> questions) {
  auto next = std::make_shared<std::size_t>(0);
  return [questions = std::move(questions), next](const ExerciseSettings&) {
    if (*next >= questions.size()) throw std::logic_error("the script has no more questions");
    return questions[(*next)++];
  };
}

inline Question question(const char* text, const char* answer) {
  Question q;
  q.questionText = text;
  q.answerText = answer;
  return q;
}

// Types text key by key, also characters no key of the keyboard map has (the full-width "５").
inline void typeInto(QWidget* field, const QString& text) {
  for (const QChar ch : text)
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
