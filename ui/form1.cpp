#include "form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "error_guard.h"
#include "fitted_text.h"
#include "focus_frame.h"
#include "layout_helpers.h"
#include "light_palette.h"
#include "settings_group.h"
#include "stored_mistake_book.h"
#include "window_reader.h"
#include "worksheet.h"

namespace {

// The program's name: the window caption, the heading and so the error box's title.
const QString kProgramName = QStringLiteral("算灵宝");
const QString kSeconds = QStringLiteral("秒");
const QString kMinutes = QStringLiteral("分");
const QString kClockStart = QStringLiteral("0");
const QString kYourScore = QStringLiteral("你的成绩是");
const QString kCredit = QStringLiteral("算灵宝出品");
const QString kContact = QStringLiteral("suanlingbao@example.org");
const QString kVersion = QStringLiteral("V1.20  2007.07");
const QString kMotto = QStringLiteral("好好学习天天向上");
const QString kReviewTitle = QStringLiteral("算灵宝 · 错题复习");
const QString kDailyTitle = QStringLiteral("算灵宝 · 每日练习");
const QString kMakePaper = QStringLiteral("出题");
const QString kHandIn = QStringLiteral("交卷");
const QString kPrintPaper = QStringLiteral("打印试卷");
const QString kQuit = QStringLiteral("退出");
const QString kSpokenPassword = QStringLiteral("看答案的密码");
const QString kDropPaper = QStringLiteral("这张试卷还没交卷，不要了吗？");
constexpr int kClockInterval = 1000;
// The layout's place of the window's top-left corner, and the height and width a window manager
// adds to the window (a title bar, borders) before it has told its own.
constexpr QPoint kLayoutPlace(190, 101);
constexpr int kFrameGuess = 34;
constexpr int kFrameSideGuess = 4;
// The score card's border in Image2 lies 2 to 5 pixels in from its left edge, as does Label6's.
constexpr QMargins kInsideScoreCard(5, 1, 0, 0);
constexpr int kWatcherInterval = 100;

QLabel* makePicture(QWidget* parent, const QString& name, const QRect& rect,
                    const QString& resource) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(name);
  picture->setGeometry(rect);
  // Drawn at its own size from the top-left corner; the label's edges cut it off.
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture->setPixmap(QPixmap(resource));
  return picture;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QRect& rect,
                        const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setGeometry(rect);
  // Enter presses the focused button, as Space does, whatever the desktop's theme.
  button->setAutoDefault(true);
  return button;
}

bool isEnter(const QEvent* event) {
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// The answers show at the password's last key and the field hides, so the focus has moved on to
// another control; an Enter typed to end the password is the field's, and goes nowhere.
class EnterAfterPassword : public QObject {
 public:
  using QObject::QObject;
  void arm() { QCoreApplication::instance()->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (isEnter(event)) {
          enterDown_ = true;
          return true;
        }
        disarm();
        return false;
      case QEvent::KeyRelease:
        if (!enterDown_ || !isEnter(event)) return false;
        disarm();
        return true;
      case QEvent::MouseButtonPress:
        disarm();
        return false;
      default:
        return false;
    }
  }

 private:
  void disarm() {
    QCoreApplication::instance()->removeEventFilter(this);
    enterDown_ = false;
  }
  bool enterDown_ = false;
};

TForm1::TForm1(PaperSession::QuestionSource questions, PaperSession::LogFactory logs,
               PaperSession::PrinterFactory printers, PaperSession::MonotonicClock clock) {
  // A screen reader meets the main window as a window (a bare QWidget would be a "filler").
  readWindowsAsWindows();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kProgramName);
  // The icon comes from the application (prepareApplication): decoding it once is enough.
  // The system menu and the close box only; the frame stays sizeable.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(792, 544);
  placeOnScreen();
  setFont(pixelFont(kWindowPixels, kWindowFamily));
  setPalette(lightPalette());

  createControls();
  settings_ = new SettingsGroup(this);
  sizedToText_.append(settings_->labelsSizedToText());

  enterAfterPassword_ = new EnterAfterPassword(this);
  worksheet_ = std::make_unique<Worksheet>(paper_.leftPanel, paper_.rightPanel);
  session_ = std::make_unique<PaperSession>(
      paper_, [this] { return chosenSettings(); }, *worksheet_, password_, std::move(questions),
      std::move(logs), std::move(printers), std::move(clock));

  chainTabOrder();
  new FocusFrame(this);
  connectHandlers();
  fitLabelsToText();
  FormCreate();
  paper_.handInWatcher->start();
  settings_->firstControl()->setFocus();
}

TForm1::~TForm1() = default;

// The layout's place where the window fits the screen's free area, else moved up (or left) only
// as far as it must: a window taller than that area opens with its top at the area's top, so 出题
// and 交卷 show as far as they can and nothing is lost above the screen; on a narrow area (960
// wide at 2× on 1920) it moves left so 退出 and the clock stay on the screen.
void TForm1::placeOnScreen() {
  const QRect free = screen()->availableGeometry();
  const QMargins frame(
      geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
      frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
  const bool framed = frame.top() > 0;
  const int outerWidth = width() + (framed ? frame.left() + frame.right() : kFrameSideGuess);
  const int outerHeight = height() + (framed ? frame.top() + frame.bottom() : kFrameGuess);
  const int left = std::max(free.left(), std::min(kLayoutPlace.x(), free.right() + 1 - outerWidth));
  const int top = std::max(free.top(), std::min(kLayoutPlace.y(), free.bottom() + 1 - outerHeight));
  move(left, top);
}

void TForm1::enterReviewMode(PaperSession::MistakeSource mistakes) {
  setWindowTitle(kReviewTitle);
  // The book of the store beside the log is walked meanwhile, so the first 出题 finds it made.
  if (!mistakes) prepareStoredMistakes(AnswerStore::defaultPath());
  session_->setReviewMode(std::move(mistakes));
}

void TForm1::enterDailyMode(PaperSession::PaperSource papers, PaperSession::WallClock now) {
  setWindowTitle(kDailyTitle);
  session_->setDailyMode(std::move(papers), std::move(now));
}

void TForm1::useSettings(const ExerciseSettings& settings) {
  paperOptions_ = settings;
  guarded([this, &settings] { settings_->apply(settings); });
}

void TForm1::lockSettings(const QString& reason) {
  guarded([this, &reason] { settings_->lock(reason); });
}

void TForm1::setPaperKept(PaperKept paperKept) { session_->setPaperKept(std::move(paperKept)); }

void TForm1::addPaperKept(PaperKept paperKept) { session_->addPaperKept(std::move(paperKept)); }

ExerciseSettings TForm1::chosenSettings() const {
  return withPaperOptions(settings_->settings(), paperOptions_);
}

void TForm1::createControls() {
  const QFont windowFont = pixelFont(kWindowPixels, kWindowFamily);
  PaperControls& c = paper_;
  c.window = this;

  // Pictures and labels first: widgets created later lie above them.
  makePicture(this, QStringLiteral("Image3"), {0, 0, 792, 542}, QStringLiteral(":/image3.jpg"));
  makePicture(this, QStringLiteral("Image2"), {2, 368, 153, 120}, QStringLiteral(":/image2.jpg"));
  c.secondsLabel = makeLabel(this, QStringLiteral("Label127"), {742, 20, 12, 13}, kClockStart,
                             windowFont, Look::Opaque);
  setTextColour(c.secondsLabel, kRed);
  QLabel* label128 = makeLabel(this, QStringLiteral("Label128"), {758, 20, 12, 13}, kSeconds,
                               windowFont, Look::Opaque);
  c.minutesLabel = makeLabel(this, QStringLiteral("Label129"), {714, 20, 6, 13}, kClockStart,
                             windowFont, Look::Opaque);
  setTextColour(c.minutesLabel, kRed);
  QLabel* label130 = makeLabel(this, QStringLiteral("Label130"), {728, 20, 12, 13}, kMinutes,
                               windowFont, Look::Opaque);
  c.scoreCaption = makeLabel(this, QStringLiteral("Label6"), {2, 394, 87, 23}, kYourScore,
                             pixelFont(13, kWindowFamily), Look::Transparent);
  setTextColour(c.scoreCaption, kPurple);
  // The label starts where the score card's picture starts; its text stays inside the card's
  // border, shrinking only where a fallback font draws it too wide for the rest.
  drawTextFitted(c.scoreCaption, kInsideScoreCard);
  c.scoreCaption->hide();
  c.scoreLabel =
      makeLabel(this, QStringLiteral("Lfen"), {22, 426, 99, 35}, QString(),
                pixelFont(29, kScoreFamily, true, true), Look::Transparent, Qt::AlignCenter);
  setTextColour(c.scoreLabel, kRed);
  c.scoreLabel->hide();
  c.faceLabel = makeLabel(this, QStringLiteral("Label7"), {84, 388, 73, 29}, QString(),
                          pixelFont(29, kFaceFamily), Look::Transparent, Qt::AlignCenter);
  setTextColour(c.faceLabel, kRed);
  drawTextFitted(c.faceLabel);
  QLabel* label8 = makeLabel(this, QStringLiteral("Label8"), {6, 504, 63, 17}, kCredit, windowFont,
                             Look::Transparent, Qt::AlignCenter);
  setTextColour(label8, kGreen);
  QLabel* label9 = makeLabel(this, QStringLiteral("Label9"), {8, 522, 79, 13}, kContact, windowFont,
                             Look::Transparent);
  setTextColour(label9, kTeal);
  QFont heading = pixelFont(29, kHeadingFamily, true);
  // Hinting buys nothing at 29 pixels, and the kai font's hinting programs alone would touch
  // some 3 MB of the font file at start.
  heading.setHintingPreference(QFont::PreferNoHinting);
  QLabel* label10 = makeLabel(this, QStringLiteral("Label10"), {286, 4, 0, 29}, kProgramName,
                              heading, Look::Transparent, Qt::AlignHCenter | Qt::AlignTop);
  setTextColour(label10, kTeal);
  QLabel* label11 = makeLabel(this, QStringLiteral("Label11"), {542, 18, 73, 13}, kVersion,
                              windowFont, Look::Transparent);
  setTextColour(label11, kTeal);
  sizedToText_ = {label128, c.minutesLabel, label130, label9, label10, label11};

  c.paperBox = makeGroupBox(this, QStringLiteral("GroupBox1"), {156, 34, 633, 471}, kMotto,
                            pixelFont(16, kWindowFamily), kNavy);
  paint(c.paperBox, QPalette::Window, kMoneyGreen);
  c.drawButton = makeButton(this, QStringLiteral("Button1"), {156, 512, 75, 25}, kMakePaper);
  c.handInButton = makeButton(this, QStringLiteral("Button2"), {244, 512, 75, 25}, kHandIn);
  c.printButton = makeButton(this, QStringLiteral("Button3"), {332, 512, 75, 25}, kPrintPaper);
  c.answersButton = makeButton(this, QStringLiteral("Button4"), {420, 512, 75, 25}, kShowAnswers);
  c.answersButton->setEnabled(false);
  c.passwordField = new QLineEdit(this);
  c.passwordField->setObjectName(QStringLiteral("Edit5"));
  c.passwordField->setGeometry(496, 512, 121, 25);
  c.passwordField->setFont(pixelFont(13, kWindowFamily));
  c.passwordField->setEchoMode(QLineEdit::Password);
  c.passwordField->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  c.passwordField->setAccessibleName(kSpokenPassword);
  c.passwordField->hide();
  button7_ = makeButton(this, QStringLiteral("Button7"), {714, 512, 75, 25}, kQuit);

  c.clockTimer = new QTimer(this);
  c.clockTimer->setObjectName(QStringLiteral("Timer1"));
  c.clockTimer->setInterval(kClockInterval);
  c.handInWatcher = new QTimer(this);
  c.handInWatcher->setObjectName(QStringLiteral("Timer2"));
  c.handInWatcher->setInterval(kWatcherInterval);

  // The worksheet area: the welcome picture, and the two panels that later cover it.
  makePicture(c.paperBox, QStringLiteral("Image1"), {8, 26, 617, 425},
              QStringLiteral(":/image1.jpg"));
  QFrame* panel1 = makePanel(c.paperBox, QStringLiteral("Panel1"), {4, 26, 313, 427});
  QFrame* panel2 = makePanel(c.paperBox, QStringLiteral("Panel2"), {316, 26, 313, 427});
  for (QFrame* panel : {panel1, panel2}) {
    // The rows take the window's font and text colour, not the group box's navy heading.
    panel->setFont(windowFont);
    setTextColour(panel, palette().color(QPalette::WindowText));
    paint(panel, QPalette::Window, kGrey);
    panel->hide();
  }
  c.leftPanel = panel1;
  c.rightPanel = panel2;
}

void TForm1::chainTabOrder() {
  // One chain through the containers in their order: GroupBox2, GroupBox1 (the rows), the
  // buttons, GroupBox3, Panel3, then Button3 and Edit5.
  QList<QWidget*> chain = settings_->operationStops();
  for (int i = 1; i <= Worksheet::kRows; ++i) chain.append(worksheet_->row(i).entry);
  chain.append({paper_.drawButton, paper_.handInButton, paper_.answersButton, button7_});
  chain.append(settings_->typeAndCountStops());
  chain.append({paper_.printButton, paper_.passwordField});
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TForm1::connectHandlers() {
  connect(paper_.drawButton, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(paper_.handInButton, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(paper_.printButton, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(paper_.answersButton, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(button7_, &QPushButton::clicked, this, &TForm1::Button7Click);
  connect(paper_.passwordField, &QLineEdit::textChanged, this, &TForm1::Edit5Change);
  connect(paper_.clockTimer, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(paper_.handInWatcher, &QTimer::timeout, this, &TForm1::Timer2Timer);
}

template <typename Handler>
void TForm1::guarded(Handler&& handler) {
  runGuarded(this, std::forward<Handler>(handler));
}

void TForm1::FormCreate() {
  guarded([this] {
    settings_->FormCreate();
    paper_.handInButton->setEnabled(false);
    paper_.printButton->setEnabled(false);
    paper_.answersButton->setEnabled(false);
  });
}
void TForm1::Button1Click() {
  guarded([this] {
    const ExerciseSettings settings = chosenSettings();
    // Without an operation no paper is drawn, and the one there is stays: nothing to ask.
    if (anyOperationEnabled(settings) && !mayDropPaper()) return;
    session_->Button1Click();
    // Refused without an operation; a paper that failed half-way has thrown past this.
    if (paperDrawn_ && anyOperationEnabled(settings)) paperDrawn_(settings);
  });
}
void TForm1::Button2Click() {
  guarded([this] { session_->Button2Click(); });
}
void TForm1::Button3Click() {
  guarded([this] { session_->Button3Click(); });
}
void TForm1::Button4Click() {
  guarded([this] { session_->Button4Click(); });
}
void TForm1::Edit5Change() {
  guarded([this] {
    const bool typedHere = paper_.passwordField->hasFocus();
    session_->Edit5Change();
    if (typedHere && paper_.passwordField->isHidden()) enterAfterPassword_->arm();
  });
}
void TForm1::Timer1Timer() {
  guarded([this] { session_->Timer1Timer(); });
}
void TForm1::Timer2Timer() {
  guarded([this] { session_->Timer2Timer(); });
}

// Like the close box: the window closes and the program ends; nothing is saved, and only a
// child's window asks first (closeEvent).
void TForm1::Button7Click() {
  guarded([this] { close(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  guarded([this, event] {
    if (!mayDropPaper()) event->ignore();
  });
}

// Asked once per press, "否" first: the paper stays as it is unless the child says yes.
bool TForm1::mayDropPaper() {
  if (!askBeforeDropping_ || !session_->answersNotHandedIn()) return true;
  QMessageBox box(QMessageBox::Question, kProgramName, kDropPaper,
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

// Labels sized to their text follow it: a new text posts a layout request to their parent.
bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) fitLabelsToText();
  return QWidget::event(event);
}

void TForm1::fitLabelsToText() {
  for (QLabel* label : sizedToText_) label->resize(label->sizeHint());
}
