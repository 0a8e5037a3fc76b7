#include "form1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

#include "error_guard.h"
#include "find_control.h"
#include "fitted_text.h"
#include "friendly_box.h"
#include "limit_key_filter.h"
#include "worksheet.h"

namespace {

// The layout's fonts: family names as the layout gives them (fonts.cpp maps them to what is
// installed), heights in pixels.
const QString kWindowFamily = QStringLiteral("MS Sans Serif");
const QString kScoreFamily = QStringLiteral("Comic Sans MS");
const QString kFaceFamily = QStringLiteral("Wingdings");
const QString kHeadingFamily = QStringLiteral("隶书");
constexpr int kWindowPixels = 11;

const QColor kRed(255, 0, 0);
const QColor kPurple(128, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kTeal(0, 128, 128);
const QColor kNavy(0, 0, 128);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGrey(128, 128, 128);
const QColor kMoneyGreen(192, 220, 192);

const QString kSeconds = QStringLiteral("秒");
const QString kMinutes = QStringLiteral("分");
const QString kClockStart = QStringLiteral("0");
const QString kYourScore = QStringLiteral("你的成绩是");
const QString kCredit = QStringLiteral("算灵宝出品");
const QString kContact = QStringLiteral("suanlingbao@example.org");
const QString kVersion = QStringLiteral("V1.20  2007.07");
const QString kMotto = QStringLiteral("好好学习天天向上");
const QString kMakePaper = QStringLiteral("出题");
const QString kHandIn = QStringLiteral("交卷");
const QString kPrintPaper = QStringLiteral("打印试卷");
const QString kShowAnswers = QStringLiteral("看答案");
const QString kQuit = QStringLiteral("退出");
const QString kOperationsTitle = QStringLiteral("运算符号和范围");
const QString kQuestionTypeTitle = QStringLiteral("题型设定");
const QString kOperationNames[4] = {QStringLiteral("加法"), QStringLiteral("减法"),
                                    QStringLiteral("乘法"), QStringLiteral("除法")};
const QString kWithin = QStringLiteral(" 以内 ");
const QString kAllowBrackets = QStringLiteral("允许括号");
const QString kAllowNegative = QStringLiteral("允许负数");
const QString kAllowDecimals = QStringLiteral("允许小数");
const QString kStepsLabel = QStringLiteral("运算步数  ");
const QStringList kStepItems = {QStringLiteral("单步"), QStringLiteral("两步"),
                                QStringLiteral("三步")};
const QString kCountLabel = QStringLiteral("  题量   ");
const QStringList kCountItems = {QStringLiteral("10 道"), QStringLiteral("15 道"),
                                 QStringLiteral("20 道"), QStringLiteral("25 道"),
                                 QStringLiteral("30 道"), QStringLiteral("35 道"),
                                 QStringLiteral("40 道")};

// A limit field starts with this and falls back to it after a refused key.
const QString kDefaultLimit = QStringLiteral("100");
const QString kWholeNumberPlease = QStringLiteral("请输入一个整数，但不要太大了哟！");

constexpr int kClockInterval = 1000;
constexpr int kWatcherInterval = 100;

QFont pixelFont(int pixels, const QString& family = kWindowFamily, bool bold = false,
                bool italic = false) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// Text colour for the enabled states only, so that a disabled control greys out as usual.
void setTextColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::WindowText, colour);
    p.setColor(group, QPalette::ButtonText, colour);
    p.setColor(group, QPalette::Text, colour);
  }
  w->setPalette(p);
}

void setBackground(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(role, colour);
  w->setPalette(p);
  if (role == QPalette::Window) w->setAutoFillBackground(true);
}

enum class Look { Opaque, Transparent };

QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& rect, const QString& text,
                  const QFont& font, Look look,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(rect);
  label->setFont(font);
  label->setAlignment(align);
  label->setTextFormat(Qt::PlainText);
  // An opaque label paints its container's colour, which it inherits with the palette.
  label->setAutoFillBackground(look == Look::Opaque);
  return label;
}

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
  button->setAutoDefault(false);
  return button;
}

QGroupBox* makeGroupBox(QWidget* parent, const QString& name, const QRect& rect,
                        const QString& title, const QFont& font, const QColor& colour) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(name);
  box->setGeometry(rect);
  box->setFont(font);
  setTextColour(box, colour);
  return box;
}

QFrame* makePanel(QWidget* parent, const QString& name, const QRect& rect) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setGeometry(rect);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  return panel;
}

QCheckBox* makeCheckBox(QWidget* parent, const QString& name, const QRect& rect,
                        const QString& text, bool checked) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  box->setGeometry(rect);
  box->setFont(pixelFont(kWindowPixels));
  setTextColour(box, kTeal);
  box->setChecked(checked);
  return box;
}

QLineEdit* makeLimitField(QWidget* parent, const QString& name, const QRect& rect) {
  auto* field = new QLineEdit(kDefaultLimit, parent);
  field->setObjectName(name);
  field->setGeometry(rect);
  field->setFont(pixelFont(kWindowPixels));
  field->setTextMargins(0, 0, 0, 0);
  setTextColour(field, kGreen);
  setBackground(field, QPalette::Base, kWhite);
  return field;
}

QComboBox* makeList(QWidget* parent, const QString& name, const QRect& rect,
                    const QStringList& items) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->setGeometry(rect);
  list->setEditable(true);
  list->setInsertPolicy(QComboBox::NoInsert);  // typed text never becomes an item
  list->setFont(pixelFont(kWindowPixels));
  setTextColour(list, kGreen);
  setBackground(list, QPalette::Base, kWhite);
  list->addItems(items);
  return list;
}

}  // namespace

TForm1::TForm1(PaperSession::QuestionSource questions, PaperSession::LogFactory logs,
               PaperSession::PrinterFactory printers) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kProgramName);
  // The icon comes from the application (prepareApplication): decoding it once is enough.
  // The system menu and the close box only; the frame stays sizeable.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(792, 544);
  move(190, 101);
  setFont(pixelFont(kWindowPixels));
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::Button));
  setPalette(p);

  createControls();
  createSettings();

  worksheet_ = std::make_unique<Worksheet>(panel1_, panel2_);
  PaperControls c;
  c.window = this;
  c.button1 = button1_;
  c.button2 = button2_;
  c.button3 = button3_;
  c.button4 = button4_;
  c.edit5 = edit5_;
  c.label6 = label6_;
  c.lfen = lfen_;
  c.label7 = label7_;
  c.label127 = label127_;
  c.label129 = label129_;
  c.groupBox1 = groupBox1_;
  c.panel1 = panel1_;
  c.panel2 = panel2_;
  c.comboBox1 = comboBox1_;
  c.comboBox2 = comboBox2_;
  c.checkBox1 = limitBoxes_[0];
  c.checkBox2 = limitBoxes_[1];
  c.checkBox3 = limitBoxes_[2];
  c.checkBox4 = limitBoxes_[3];
  c.checkBox7 = checkBox7_;
  c.edit1 = limitFields_[0];
  c.edit2 = limitFields_[1];
  c.edit3 = limitFields_[2];
  c.edit4 = limitFields_[3];
  c.timer1 = timer1_;
  c.timer2 = timer2_;
  session_ = std::make_unique<PaperSession>(c, *worksheet_, password_, std::move(questions),
                                            std::move(logs), std::move(printers));

  chainTabOrder();
  connectHandlers();
  fitLabelsToText();
  FormCreate();
  timer2_->start();
  limitBoxes_[0]->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
  const QFont windowFont = pixelFont(kWindowPixels);

  // Pictures and labels first: widgets created later lie above them.
  image3_ =
      makePicture(this, QStringLiteral("Image3"), {0, 0, 792, 542}, QStringLiteral(":/image3.jpg"));
  image2_ = makePicture(this, QStringLiteral("Image2"), {2, 368, 153, 120},
                        QStringLiteral(":/image2.jpg"));
  label127_ = makeLabel(this, QStringLiteral("Label127"), {742, 20, 12, 13}, kClockStart,
                        windowFont, Look::Opaque);
  setTextColour(label127_, kRed);
  label128_ = makeLabel(this, QStringLiteral("Label128"), {758, 20, 12, 13}, kSeconds, windowFont,
                        Look::Opaque);
  label129_ = makeLabel(this, QStringLiteral("Label129"), {714, 20, 6, 13}, kClockStart, windowFont,
                        Look::Opaque);
  setTextColour(label129_, kRed);
  label130_ = makeLabel(this, QStringLiteral("Label130"), {728, 20, 12, 13}, kMinutes, windowFont,
                        Look::Opaque);
  label6_ = makeLabel(this, QStringLiteral("Label6"), {2, 394, 87, 23}, kYourScore, pixelFont(13),
                      Look::Transparent);
  setTextColour(label6_, kPurple);
  label6_->hide();
  lfen_ = makeLabel(this, QStringLiteral("Lfen"), {22, 426, 99, 35}, QString(),
                    pixelFont(29, kScoreFamily, true, true), Look::Transparent, Qt::AlignCenter);
  setTextColour(lfen_, kRed);
  lfen_->hide();
  label7_ = makeLabel(this, QStringLiteral("Label7"), {84, 388, 73, 29}, QString(),
                      pixelFont(29, kFaceFamily), Look::Transparent, Qt::AlignCenter);
  setTextColour(label7_, kRed);
  drawTextFitted(label7_);
  label8_ = makeLabel(this, QStringLiteral("Label8"), {6, 504, 63, 17}, kCredit, windowFont,
                      Look::Transparent, Qt::AlignCenter);
  setTextColour(label8_, kGreen);
  label9_ = makeLabel(this, QStringLiteral("Label9"), {8, 522, 79, 13}, kContact, windowFont,
                      Look::Transparent);
  setTextColour(label9_, kTeal);
  QFont heading = pixelFont(29, kHeadingFamily, true);
  // Hinting buys nothing at 29 pixels, and the kai font's hinting programs alone would touch
  // some 3 MB of the font file at start.
  heading.setHintingPreference(QFont::PreferNoHinting);
  label10_ = makeLabel(this, QStringLiteral("Label10"), {286, 4, 0, 29}, kProgramName, heading,
                       Look::Transparent, Qt::AlignHCenter | Qt::AlignTop);
  setTextColour(label10_, kTeal);
  label11_ = makeLabel(this, QStringLiteral("Label11"), {542, 18, 73, 13}, kVersion, windowFont,
                       Look::Transparent);
  setTextColour(label11_, kTeal);
  sizedToText_ = {label128_, label129_, label130_, label9_, label10_, label11_};

  groupBox1_ = makeGroupBox(this, QStringLiteral("GroupBox1"), {156, 34, 633, 471}, kMotto,
                            pixelFont(16), kNavy);
  setBackground(groupBox1_, QPalette::Window, kMoneyGreen);
  button1_ = makeButton(this, QStringLiteral("Button1"), {156, 512, 75, 25}, kMakePaper);
  button2_ = makeButton(this, QStringLiteral("Button2"), {244, 512, 75, 25}, kHandIn);
  button3_ = makeButton(this, QStringLiteral("Button3"), {332, 512, 75, 25}, kPrintPaper);
  button4_ = makeButton(this, QStringLiteral("Button4"), {420, 512, 75, 25}, kShowAnswers);
  button4_->setEnabled(false);
  edit5_ = new QLineEdit(this);
  edit5_->setObjectName(QStringLiteral("Edit5"));
  edit5_->setGeometry(496, 512, 121, 25);
  edit5_->setFont(pixelFont(13));
  edit5_->setEchoMode(QLineEdit::Password);
  edit5_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  edit5_->hide();
  button7_ = makeButton(this, QStringLiteral("Button7"), {714, 512, 75, 25}, kQuit);
  groupBox2_ = makeGroupBox(this, QStringLiteral("GroupBox2"), {2, 60, 152, 141}, kOperationsTitle,
                            windowFont, kGreen);
  setBackground(groupBox2_, QPalette::Window, palette().color(QPalette::Button));
  groupBox3_ = makeGroupBox(this, QStringLiteral("GroupBox3"), {2, 208, 152, 143},
                            kQuestionTypeTitle, windowFont, kGreen);
  groupBox3_->setAutoFillBackground(true);
  panel3_ = makePanel(this, QStringLiteral("Panel3"), {0, 6, 152, 45});
  panel3_->setAutoFillBackground(true);

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(kClockInterval);
  timer2_ = new QTimer(this);
  timer2_->setObjectName(QStringLiteral("Timer2"));
  timer2_->setInterval(kWatcherInterval);

  // The worksheet area: the welcome picture, and the two panels that later cover it.
  image1_ = makePicture(groupBox1_, QStringLiteral("Image1"), {8, 26, 617, 425},
                        QStringLiteral(":/image1.jpg"));
  panel1_ = makePanel(groupBox1_, QStringLiteral("Panel1"), {4, 26, 313, 427});
  panel2_ = makePanel(groupBox1_, QStringLiteral("Panel2"), {316, 26, 313, 427});
  for (QFrame* panel : {panel1_, panel2_}) {
    // The rows take the window's font and text colour, not the group box's navy heading.
    panel->setFont(windowFont);
    setTextColour(panel, palette().color(QPalette::WindowText));
    setBackground(panel, QPalette::Window, kGrey);
    panel->hide();
  }
}

void TForm1::createSettings() {
  const QFont windowFont = pixelFont(kWindowPixels);
  const int boxTops[4] = {24, 51, 78, 106};
  const int fieldTops[4] = {27, 52, 79, 105};
  const int withinTops[4] = {28, 54, 82, 110};
  const bool checked[4] = {true, true, false, false};
  for (int i = 0; i < 4; ++i) {
    const QString n = QString::number(i + 1);
    withinLabels_[i] = makeLabel(groupBox2_, "Label" + n, {101, withinTops[i], 30, 13}, kWithin,
                                 windowFont, Look::Opaque, Qt::AlignLeft | Qt::AlignVCenter);
    setTextColour(withinLabels_[i], kBlack);
    sizedToText_.append(withinLabels_[i]);
  }
  for (int i = 0; i < 4; ++i) {
    const QString n = QString::number(i + 1);
    limitBoxes_[i] = makeCheckBox(groupBox2_, "CheckBox" + n, {8, boxTops[i], 53, 20},
                                  kOperationNames[i], checked[i]);
  }
  for (int i = 0; i < 4; ++i) {
    const QString n = QString::number(i + 1);
    limitFields_[i] = makeLimitField(groupBox2_, "Edit" + n, {59, fieldTops[i], 40, 18});
    limitFields_[i]->installEventFilter(this);
  }

  label5_ = makeLabel(groupBox3_, QStringLiteral("Label5"), {7, 110, 54, 13}, kStepsLabel,
                      windowFont, Look::Opaque);
  setTextColour(label5_, kTeal);
  checkBox5_ =
      makeCheckBox(groupBox3_, QStringLiteral("CheckBox5"), {7, 24, 80, 20}, kAllowBrackets, false);
  checkBox5_->setEnabled(false);
  checkBox7_ =
      makeCheckBox(groupBox3_, QStringLiteral("CheckBox7"), {8, 52, 81, 20}, kAllowNegative, false);
  checkBox8_ =
      makeCheckBox(groupBox3_, QStringLiteral("CheckBox8"), {8, 80, 77, 20}, kAllowDecimals, false);
  checkBox8_->setEnabled(false);
  comboBox1_ = makeList(groupBox3_, QStringLiteral("ComboBox1"), {68, 107, 60, 21}, kStepItems);

  label126_ = makeLabel(panel3_, QStringLiteral("Label126"), {2, 14, 39, 16}, kCountLabel,
                        pixelFont(13), Look::Opaque);
  setTextColour(label126_, kGreen);
  comboBox2_ = makeList(panel3_, QStringLiteral("ComboBox2"), {56, 12, 73, 21}, kCountItems);
  sizedToText_.append({label5_, label126_});
}

void TForm1::chainTabOrder() {
  // One chain through the containers in their order: GroupBox2, GroupBox1 (the rows), the
  // buttons, GroupBox3, Panel3, then Button3 and Edit5.
  QList<QWidget*> chain;
  for (QCheckBox* box : limitBoxes_) chain.append(box);
  for (QLineEdit* field : limitFields_) chain.append(field);
  for (int i = 1; i <= Worksheet::kRows; ++i) chain.append(worksheet_->row(i).entry);
  chain.append({button1_, button2_, button4_, button7_, checkBox7_, checkBox8_, checkBox5_,
                comboBox1_, comboBox2_, button3_, edit5_});
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TForm1::connectHandlers() {
  connect(button1_, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(button2_, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(button3_, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(button4_, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(button7_, &QPushButton::clicked, this, &TForm1::Button7Click);
  connect(edit5_, &QLineEdit::textChanged, this, &TForm1::Edit5Change);
  connect(timer1_, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(timer2_, &QTimer::timeout, this, &TForm1::Timer2Timer);
  connect(limitBoxes_[0], &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
  connect(limitBoxes_[1], &QCheckBox::toggled, this, &TForm1::CheckBox2Click);
  connect(limitBoxes_[2], &QCheckBox::toggled, this, &TForm1::CheckBox3Click);
  connect(limitBoxes_[3], &QCheckBox::toggled, this, &TForm1::CheckBox4Click);
}

template <typename Handler>
void TForm1::guarded(Handler&& handler) {
  runGuarded(this, std::forward<Handler>(handler));
}

void TForm1::FormCreate() {
  guarded([this] {
    comboBox1_->setCurrentIndex(0);
    comboBox2_->setCurrentIndex(0);
    button2_->setEnabled(false);
    button3_->setEnabled(false);
    button4_->setEnabled(false);
    for (int n = 1; n <= 4; ++n) {
      const QString number = QString::number(n);
      auto* box = findControl<QCheckBox>(this, QStringLiteral("checkbox") + number);
      auto* field = findControl<QLineEdit>(this, QStringLiteral("edit") + number);
      if (box == nullptr || field == nullptr) {
        throw std::logic_error("limit control " + number.toStdString() + " is missing");
      }
      field->setEnabled(box->isChecked());
    }
  });
}

void TForm1::Button1Click() {
  guarded([this] { session_->Button1Click(); });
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
  guarded([this] { session_->Edit5Change(); });
}
void TForm1::Timer1Timer() {
  guarded([this] { session_->Timer1Timer(); });
}
void TForm1::Timer2Timer() {
  guarded([this] { session_->Timer2Timer(); });
}

// Like the close box: the window closes and the program ends; nothing is asked or saved.
void TForm1::Button7Click() {
  guarded([this] { close(); });
}

void TForm1::keepFieldWithBox(int n) {
  guarded([this, n] { limitFields_[n]->setEnabled(limitBoxes_[n]->isChecked()); });
}
void TForm1::CheckBox1Click() { keepFieldWithBox(0); }
void TForm1::CheckBox2Click() { keepFieldWithBox(1); }
void TForm1::CheckBox3Click() { keepFieldWithBox(2); }
void TForm1::CheckBox4Click() { keepFieldWithBox(3); }

bool TForm1::Edit1KeyPress(const QString& typed) { return refuseLimitKey(limitFields_[0], typed); }
bool TForm1::Edit2KeyPress(const QString& typed) { return refuseLimitKey(limitFields_[1], typed); }
bool TForm1::Edit3KeyPress(const QString& typed) { return refuseLimitKey(limitFields_[2], typed); }
bool TForm1::Edit4KeyPress(const QString& typed) { return refuseLimitKey(limitFields_[3], typed); }

bool TForm1::refuseLimitKey(QLineEdit* field, const QString& typed) {
  if (isLimitText(typed)) return false;
  guarded([this, field] {
    showFriendlyBox(this, kWholeNumberPlease);
    field->setText(kDefaultLimit);
  });
  return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  int n = 0;
  while (n < 4 && watched != limitFields_[n]) ++n;
  if (n == 4) return QWidget::eventFilter(watched, event);

  QString typed;
  if (event->type() == QEvent::KeyPress) {
    typed = typedText(*static_cast<QKeyEvent*>(event));
  } else if (event->type() == QEvent::InputMethod) {
    typed = static_cast<QInputMethodEvent*>(event)->commitString();
  }
  if (typed.isEmpty()) return false;

  bool refused = false;
  switch (n) {
    case 0:
      refused = Edit1KeyPress(typed);
      break;
    case 1:
      refused = Edit2KeyPress(typed);
      break;
    case 2:
      refused = Edit3KeyPress(typed);
      break;
    default:
      refused = Edit4KeyPress(typed);
      break;
  }
  if (refused && event->type() == QEvent::InputMethod) {
    // The refused commit is swallowed whole; an empty event ends any composition still shown.
    QInputMethodEvent done;
    QCoreApplication::sendEvent(watched, &done);
  }
  return refused;
}

// Labels sized to their text follow it: a new text posts a layout request to their parent.
bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) fitLabelsToText();
  return QWidget::event(event);
}

void TForm1::fitLabelsToText() {
  for (QLabel* label : sizedToText_) label->resize(label->sizeHint());
}
