#include "child_settings.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "kept_file.h"
#include "system_errors.h"

const QString ChildSettings::kFileName = QStringLiteral("出题设置.ini");

namespace {

const QString kHeading = QStringLiteral("[算灵宝出题设置]");
const QString kVersionKey = QStringLiteral("version");
// Written only when set, so the files of parents who never lock read as they always have.
const QString kLockedKey = QStringLiteral("locked");
constexpr int kVersion = 1;  // raised only when an older program would misread the keys
constexpr qint64 kMaxBytes = 64 * 1024;

// %1: the file; what is wrong with it. Then what the window does about it.
const QString kIsFolder = QStringLiteral("%1 是一个文件夹");
const QString kUnreadable = QStringLiteral("%1 读不出来（%2）");
const QString kNotOurs = QStringLiteral("%1 不是算灵宝的出题设置");
const QString kNewer = QStringLiteral("%1 是新版本的算灵宝写的");
const QString kBadLine = QStringLiteral("%1 的第 %2 行看不懂");
const QString kLeftAlone = QStringLiteral("%1，算灵宝不会改动它，这次的设置也不会保存。");
const QString kNotSaved = QStringLiteral("出题设置没能保存到 %1：%2");
const QString kOthersFile = QStringLiteral("这是另一个用户的文件");
// %1: the file, %2: its line, %3: the operation, %4: the text, %5: the layout's limit.
const QString kBadLimit =
    QStringLiteral("%1 的第 %2 行看不懂：%3的范围“%4”不是一个整数，这一项先用 %5。");

constexpr int kFirstCount = 10;
constexpr int kLastCount = 40;
constexpr int kCountStep = 5;

// One setting in the file: its key, its text, and whether a text is one it can hold. Options
// that later versions add to ExerciseSettings get a row of their own; an older file without the
// row's key starts that option from the layout's default.
struct Key {
  QString name;
  std::function<QString(const ExerciseSettings&)> write;
  // Returns false, leaving the settings unchanged, when the text is not a value this key can hold;
  // parse() then refuses the whole file.
  std::function<bool(const QString&, ExerciseSettings&)> read;
};

Key flag(const char* name, bool ExerciseSettings::*member) {
  return {QString::fromLatin1(name),
          [member](const ExerciseSettings& s) { return QString::number(s.*member ? 1 : 0); },
          [member](const QString& text, ExerciseSettings& s) {
            if (text != QStringLiteral("0") && text != QStringLiteral("1")) return false;
            s.*member = text == QStringLiteral("1");
            return true;
          }};
}

// A limit is the field's text, as the window hands it to the generator.
Key limit(const char* name, std::string ExerciseSettings::*member) {
  return {QString::fromLatin1(name),
          [member](const ExerciseSettings& s) { return QString::fromStdString(s.*member); },
          [member](const QString& text, ExerciseSettings& s) {
            s.*member = text.toUtf8().toStdString();
            return true;
          }};
}

Key number(const char* name, int ExerciseSettings::*member, int first, int last, int step) {
  return {QString::fromLatin1(name),
          [member](const ExerciseSettings& s) { return QString::number(s.*member); },
          [=](const QString& text, ExerciseSettings& s) {
            bool ok = false;
            const int value = text.toInt(&ok);
            // Comparing with the number written back refuses spellings such as "+10" or "010". For
            // questionCount, 15 passes, but 12 fails because (12 - 10) % 5 is 2.
            if (!ok || text != QString::number(value) || value < first || value > last ||
                (value - first) % step != 0)
              return false;
            s.*member = value;
            return true;
          }};
}

// 进位 and 退位 as words, so a parent can read and edit the file.
const std::array<QString, 3> kColumnRuleWords = {QStringLiteral("any"), QStringLiteral("yes"),
                                                 QStringLiteral("no")};

// The enum's numeric value is the index into kColumnRuleWords in both directions, so reordering
// either one changes what existing files mean.
Key columnRule(const char* name, ColumnRule ExerciseSettings::*member) {
  return {QString::fromLatin1(name),
          [member](const ExerciseSettings& s) {
            return kColumnRuleWords[static_cast<std::size_t>(s.*member)];
          },
          [member](const QString& text, ExerciseSettings& s) {
            const auto word = std::find(kColumnRuleWords.begin(), kColumnRuleWords.end(), text);
            if (word == kColumnRuleWords.end()) return false;
            s.*member = static_cast<ColumnRule>(word - kColumnRuleWords.begin());
            return true;
          }};
}

const std::vector<Key>& keys() {
  static const std::vector<Key> table = {
      number("questionCount", &ExerciseSettings::questionCount, kFirstCount, kLastCount,
             kCountStep),
      number("stepCount", &ExerciseSettings::stepCount, 1, 3, 1),
      flag("addEnabled", &ExerciseSettings::addEnabled),
      limit("addLimit", &ExerciseSettings::addLimit),
      flag("subEnabled", &ExerciseSettings::subEnabled),
      limit("subLimit", &ExerciseSettings::subLimit),
      flag("mulEnabled", &ExerciseSettings::mulEnabled),
      limit("mulLimit", &ExerciseSettings::mulLimit),
      flag("divEnabled", &ExerciseSettings::divEnabled),
      limit("divLimit", &ExerciseSettings::divLimit),
      flag("allowNegative", &ExerciseSettings::allowNegative),
      // The paper options; a file from before them has none of these keys: all off.
      flag("answerWithin", &ExerciseSettings::answerWithin),
      columnRule("carry", &ExerciseSettings::carry),
      columnRule("borrow", &ExerciseSettings::borrow),
      flag("noRepeats", &ExerciseSettings::noRepeats),
      flag("withinTable", &ExerciseSettings::withinTable),
  };
  return table;
}

// The forms' shares, forms.<form's key>=weight, and the right side of 比大小. Written only for a
// paper of forms: the file of a paper of 求得数 alone stays as it always was.
constexpr int kMostShare = 40;

Key share(QuestionForm form, int FormShares::*member) {
  return {QStringLiteral("forms.") +
              QString::fromUtf8(formKey(form).data(), static_cast<qsizetype>(formKey(form).size())),
          [member](const ExerciseSettings& s) { return QString::number(s.forms.*member); },
          [member](const QString& text, ExerciseSettings& s) {
            bool ok = false;
            const int value = text.toInt(&ok);
            if (!ok || text != QString::number(value) || value < 0 || value > kMostShare)
              return false;
            s.forms.*member = value;
            return true;
          }};
}

const std::vector<Key>& formKeys() {
  static const std::vector<Key> table = {
      share(QuestionForm::kResult, &FormShares::result),
      share(QuestionForm::kBlank, &FormShares::blank),
      share(QuestionForm::kCompare, &FormShares::compare),
      share(QuestionForm::kRemainder, &FormShares::remainder),
      share(QuestionForm::kBrackets, &FormShares::brackets),
      {QStringLiteral("forms.compareWithQuestion"),
       [](const ExerciseSettings& s) {
         return QString::number(s.forms.compareWithQuestion ? 1 : 0);
       },
       [](const QString& text, ExerciseSettings& s) {
         if (text != QStringLiteral("0") && text != QStringLiteral("1")) return false;
         s.forms.compareWithQuestion = text == QStringLiteral("1");
         return true;
       }},
  };
  return table;
}

// The limits a paper draws from, with the operation that uses each: only a ticked operation's
// limit is ever converted.
struct LimitKey {
  const char* name;
  const char* operation;
  bool ExerciseSettings::*enabled;
  std::string ExerciseSettings::*limit;
};
const std::array<LimitKey, 4> kLimitKeys = {{
    {"addLimit", "加法", &ExerciseSettings::addEnabled, &ExerciseSettings::addLimit},
    {"subLimit", "减法", &ExerciseSettings::subEnabled, &ExerciseSettings::subLimit},
    {"mulLimit", "乘法", &ExerciseSettings::mulEnabled, &ExerciseSettings::mulLimit},
    {"divLimit", "除法", &ExerciseSettings::divEnabled, &ExerciseSettings::divLimit},
}};

bool isLimit(const std::string& text) {
  try {
    static_cast<void>(toLimit(text));
    return true;
  } catch (const ConversionError&) {
    return false;
  }
}

const Key* keyNamed(const QString& name) {
  for (const std::vector<Key>* table : {&keys(), &formKeys()})
    for (const Key& key : *table)
      if (key.name == name) return &key;
  return nullptr;
}

bool hasControl(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString reasonOf(const QFileDevice& file) {
  return QString::fromStdString(reasonInChinese(file.errorString().toStdString()));
}

// What the file says: its settings over the defaults, and every line this version does not
// read, in its order, to be written back.
struct Parsed {
  ChildSettings::State state = ChildSettings::State::kNoFile;
  ExerciseSettings settings = ChildSettings::layoutDefaults();
  QStringList kept;
  bool locked = false;
  QString reason;  // kLeftAlone: what is wrong; kRead: the limits taken from the layout
  QByteArray bytes;
  ReplaceBar bar = ReplaceBar::kNone;
};

// Starts from a fresh Parsed, so values read before the bad line are dropped and the settings are
// plain defaults.
Parsed leftAlone(const QString& reason) {
  Parsed p;
  p.state = ChildSettings::State::kLeftAlone;
  p.reason = reason;
  return p;
}

Parsed parse(const QString& file) {
  const QFileInfo info(file);
  if (!info.exists() && !info.isSymLink()) return {};
  if (info.isDir()) return leftAlone(kIsFolder.arg(shown(file)));
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return leftAlone(kUnreadable.arg(shown(file), reasonOf(in)));
  const QByteArray bytes = in.read(kMaxBytes + 1);
  if (in.error() != QFileDevice::NoError)
    return leftAlone(kUnreadable.arg(shown(file), reasonOf(in)));
  if (bytes.size() > kMaxBytes) return leftAlone(kNotOurs.arg(shown(file)));
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  if (utf8.hasError()) return leftAlone(kNotOurs.arg(shown(file)));

  QStringList lines = text.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (lines.isEmpty() || lines.first().trimmed() != kHeading)
    return leftAlone(kNotOurs.arg(shown(file)));

  Parsed p;
  p.state = ChildSettings::State::kRead;
  p.bytes = bytes;
  p.bar = replaceBar(file);
  std::map<QString, qsizetype> lineOf;
  bool ownSection = true;  // lines under a later heading belong to a later version
  for (qsizetype i = 1; i < lines.size(); ++i) {
    QString line = lines.at(i);
    if (line.endsWith('\r')) line.chop(1);
    const QString bare = line.trimmed();
    const QString bad = kBadLine.arg(shown(file)).arg(i + 1);
    if (bare.isEmpty()) continue;
    if (bare.startsWith('[') && bare.endsWith(']')) ownSection = false;
    const qsizetype equals = line.indexOf('=');
    if (!ownSection || bare.startsWith(';') || bare.startsWith('#')) {
      p.kept << line;
      continue;
    }
    if (equals <= 0) return leftAlone(bad);
    const QString name = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    if (name.isEmpty() || hasControl(name) || hasControl(value)) return leftAlone(bad);
    if (lineOf.contains(name)) return leftAlone(bad);
    lineOf[name] = i + 1;
    if (name == kVersionKey) {
      bool ok = false;
      const int version = value.toInt(&ok);
      if (!ok || version < 1) return leftAlone(bad);
      if (version > kVersion) return leftAlone(kNewer.arg(shown(file)));
    } else if (name == kLockedKey) {
      if (value != QStringLiteral("0") && value != QStringLiteral("1")) return leftAlone(bad);
      p.locked = value == QStringLiteral("1");
    } else if (const Key* key = keyNamed(name)) {
      if (!key->read(value, p.settings)) return leftAlone(bad);
    } else {
      p.kept << line;
    }
  }
  // A limit the paper could not convert would fail every 出题 of the window: the layout's text
  // instead, and said once.
  QStringList badLimits;
  const ExerciseSettings defaults = ChildSettings::layoutDefaults();
  for (const LimitKey& key : kLimitKeys) {
    std::string& limit = p.settings.*key.limit;
    if (!(p.settings.*key.enabled) || isLimit(limit)) continue;
    badLimits << kBadLimit.arg(shown(file), QString::number(lineOf[QString::fromLatin1(key.name)]),
                               QString::fromUtf8(key.operation), QString::fromStdString(limit),
                               QString::fromStdString(defaults.*key.limit));
    limit = defaults.*key.limit;
  }
  p.reason = badLimits.join('\n');
  return p;
}

QByteArray compose(const ExerciseSettings& settings, bool locked, const QStringList& kept) {
  QStringList lines{kHeading, kVersionKey + '=' + QString::number(kVersion)};
  for (const Key& key : keys()) lines << key.name + '=' + key.write(settings);
  if (locked) lines << kLockedKey + QStringLiteral("=1");
  if (!settings.forms.plain() || settings.forms.compareWithQuestion)
    for (const Key& key : formKeys()) lines << key.name + '=' + key.write(settings);
  lines << kept;
  return (lines.join('\n') + '\n').toUtf8();
}

}  // namespace

ExerciseSettings ChildSettings::layoutDefaults() {
  ExerciseSettings s;
  s.questionCount = kFirstCount;
  return s;
}

ChildSettings::ChildSettings(const QString& folder)
    : file_(QDir(folder).filePath(kFileName)), settings_(layoutDefaults()) {
  Parsed p = parse(file_);
  state_ = p.state;
  if (state_ == State::kRead) {
    settings_ = p.settings;
    locked_ = p.locked;
    problem_ = p.reason;
  }
  if (state_ == State::kLeftAlone) problem_ = kLeftAlone.arg(p.reason);
}

void ChildSettings::save(const ExerciseSettings& given, std::optional<bool> locked) {
  write(given, false, locked);
}

void ChildSettings::saveKeepingOptions(const ExerciseSettings& given) {
  write(given, true, std::nullopt);
}

void ChildSettings::write(const ExerciseSettings& given, bool keepOptions,
                          std::optional<bool> locked) {
  if (state_ == State::kLeftAlone) return;
  // Read again: another window may have written it meanwhile, or someone replaced it.
  const Parsed now = parse(file_);
  if (now.state == State::kLeftAlone) {
    state_ = State::kLeftAlone;
    problem_ = kLeftAlone.arg(now.reason);
    throw std::runtime_error(problem_.toStdString());
  }
  // By the mode bits, also for root: a file no one may write holds the parent's fixed settings.
  if (now.bar == ReplaceBar::kReadOnly) return;
  // Locked meanwhile by the parent: the child's window keeps nothing.
  if (keepOptions && now.locked) {
    locked_ = true;
    return;
  }
  if (now.bar == ReplaceBar::kOthers)
    throw std::runtime_error(kNotSaved.arg(shown(file_), kOthersFile).toStdString());

  ExerciseSettings settings = given;
  if (settings.questionCount == 0) settings.questionCount = now.settings.questionCount;
  if (keepOptions) settings = withPaperOptions(settings, now.settings);
  const bool lock = locked.value_or(now.locked);
  const QByteArray bytes = compose(settings, lock, now.kept);
  settings_ = settings;
  locked_ = lock;
  if (now.state == State::kRead && bytes == now.bytes) return;

  constexpr mode_t kAnyone = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  if (const int err = replaceFile(file_, bytes, kAnyone); err != 0)
    throw std::runtime_error(
        kNotSaved.arg(shown(file_), QString::fromStdString(errnoReason(err))).toStdString());
  state_ = State::kRead;
}
