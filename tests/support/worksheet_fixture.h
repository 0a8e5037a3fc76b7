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
    c.drawButton = button("出题", true);
    c.handInButton = button("交卷", false);
    c.printButton = button("打印试卷", false);
    c.answersButton = button("看答案", false);
    c.passwordField = new QLineEdit(&window);
    c.passwordField->setEchoMode(QLineEdit::Password);
    c.passwordField->hide();
    c.scoreCaption = label("你的成绩是", false);
    c.scoreLabel = label("", false);
    c.faceLabel = label("", true);
    c.secondsLabel = label("0", true);
    c.minutesLabel = label("0", true);
    c.paperBox = new QGroupBox(QStringLiteral("好好学习天天向上"), &window);
    c.leftPanel = new QWidget(c.paperBox);
    c.rightPanel = new QWidget(c.paperBox);
    c.leftPanel->hide();
    c.rightPanel->hide();
    c.clockTimer = new QTimer(&window);
    c.clockTimer->setInterval(1000);
    c.handInWatcher = new QTimer(&window);
    c.handInWatcher->setInterval(100);

    worksheet = std::make_unique<Worksheet>(c.leftPanel, c.rightPanel);
    session = std::make_unique<PaperSession>(
        c, [this] { return settings; }, *worksheet, password, std::move(questions), std::move(logs),
        std::move(printers));
    QObject::connect(c.passwordField, &QLineEdit::textChanged, c.passwordField,
                     [this] { session->Edit5Change(); });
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

// A question of a form as the generator hands it out: its form, its texts as shown.
inline Question formQuestion(QuestionForm form, const char* text, const char* answer) {
  Question q = question(text, answer);
  q.form = form;
  return q;
}

// Ten questions of every operation, with a negative answer and a zero among them.
inline const char* const kTenQuestions[10][2] = {
    {"2＋3＝", "5"},   {"9－4＝", "5"}, {"1×5＝", "5"}, {"10÷2＝", "5"},    {"4＋1＝", "5"},
    {"7－11＝", "-4"}, {"6×7＝", "42"}, {"0÷5＝", "0"}, {"37＋52＝", "89"}, {"80－15＝", "65"}};

// Those ten questions as the generator would hand them out, for this many papers.
inline std::vector<Question> tenQuestions(int papers = 1) {
  std::vector<Question> script;
  for (int p = 0; p < papers; ++p)
    for (const auto& q : kTenQuestions) script.push_back(question(q[0], q[1]));
  return script;
}

// Types text key by key, also characters no key of the keyboard map has (the full-width "５").
inline void typeInto(QWidget* field, const QString& text) {
  for (const QChar ch : text)
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
