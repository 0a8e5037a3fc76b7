// The real main window for a test: its log in a temporary folder, the clocks, printers, questions
// and mode the test chooses, the user's settings out of reach, its controls found by their layout
// names. Windows may be opened again in the same folder, or started as main() starts them. Every
// window test of 算灵宝 starts here; a test that needs more adds an option.
#pragma once

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <vector>

#include "exercise_log.h"
#include "find_control.h"
#include "form1.h"
#include "local_time.h"
#include "program_start.h"
#include "settings_folder.h"
#include "window_start.h"
#include "worksheet_fixture.h"

// A window test's first step, in initTestCase: the user's settings out of reach, then the
// application readied as main() readies it.
inline void prepareWindowTests() {
  keepTestSettings();
  prepareApplication();
}

// What a window test chooses; each left empty is what the program itself uses.
struct FormOptions {
  PaperSession::QuestionSource questions{};    // else the clock-seeded generator
  ExerciseLog::Clock logClock{};               // the log's date lines, else the system clock
  PaperSession::MonotonicClock steadyClock{};  // the key times, else the steady clock
  PaperSession::PrinterFactory printers{};     // else the default printer
  bool review = false;                         // as `suanlingbao --review`
  QString folder{};  // where 题目.txt and 答题记录.sqlite go, else a folder of the fixture's own
};

class FormFixture {
 public:
  // A folder of the fixture's own, and no window yet: open() or start() one.
  FormFixture() : cameFrom_(QDir::currentPath()) {
    keepTestSettings();
    QVERIFY(own_.isValid());
    folder_ = own_.path();
  }
  explicit FormFixture(std::vector<Question> script)
      : FormFixture(FormOptions{.questions = scriptedQuestions(std::move(script))}) {}
  explicit FormFixture(FormOptions options) : FormFixture() { open(std::move(options)); }
  // A test that entered folders for started windows gets its working folder back.
  ~FormFixture() {
    close();
    if (!cameFrom_.isEmpty() && QDir::currentPath() != cameFrom_) QDir::setCurrent(cameFrom_);
  }

  FormFixture(FormFixture&&) = default;
  FormFixture& operator=(FormFixture&&) = default;

  // Closes the window there is and opens another with the options, in options.folder or else the
  // fixture's own: a window opened again finds the log and the answers the last one left.
  TForm1& open(FormOptions options) {
    close();
    folder_ = options.folder.isEmpty() ? own_.path() : options.folder;
    const std::filesystem::path log = logPath().toStdString();
    form_ = std::make_unique<TForm1>(
        std::move(options.questions),
        [log, clock = options.logClock] { return std::make_unique<ExerciseLog>(log, clock); },
        std::move(options.printers), std::move(options.steadyClock));
    if (options.review) form_->enterReviewMode();
    form_->show();
    return *form_;
  }

  // Closes the window there is and starts one as main() does for `suanlingbao [--child NAME]
  // [--review] [--daily]` once it is in the child's folder: in the working folder, with the
  // program's own generator, log and clocks, the folder's 出题设置.ini and, for a child, the title
  // and the settings kept at each 出题.
  TForm1& start(const QString& childName = {}, bool review = false, bool daily = false) {
    close();
    folder_ = QDir::currentPath();
    form_ = std::make_unique<TForm1>();
    showStartedWindow(*form_, startInWorkingFolder(*form_, childName, review, daily));
    return *form_;
  }

  void close() { form_.reset(); }

  [[nodiscard]] TForm1& form() const { return *form_; }
  // The fixture stands for its window where a test holds it like a pointer to it.
  [[nodiscard]] TForm1* get() const { return form_.get(); }
  TForm1* operator->() const { return form_.get(); }
  TForm1& operator*() const { return *form_; }
  // Where the window keeps its log and answers.
  [[nodiscard]] const QString& folder() const { return folder_; }
  [[nodiscard]] QString path(const QString& name) const { return folder_ + u'/' + name; }
  [[nodiscard]] QString logPath() const { return path(QStringLiteral("题目.txt")); }
  [[nodiscard]] QString storePath() const { return path(QStringLiteral("答题记录.sqlite")); }

  template <typename T = QWidget>
  [[nodiscard]] T* control(const QString& name) const {
    T* w = findControl<T>(form_.get(), name);
    if (w == nullptr) qFatal("no control %s", qPrintable(name));
    return w;
  }
  [[nodiscard]] QTimer* timer(const QString& name) const {
    return qobject_cast<QTimer*>(findObject(form_.get(), name));
  }
  void press(const QString& button) const { QTest::mouseClick(control(button), Qt::LeftButton); }

  // The window in front with the keyboard, as a child sits at it.
  [[nodiscard]] bool activate() const {
    form_->activateWindow();
    return QTest::qWaitForWindowActive(form_.get());
  }

 private:
  QString cameFrom_;
  QTemporaryDir own_;
  QString folder_;
  std::unique_ptr<TForm1> form_;
};
