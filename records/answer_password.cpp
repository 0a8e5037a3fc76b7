#include "answer_password.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>
#include <array>
#include <stdexcept>

#include "user_settings.h"

namespace {

const QString kSaltKey = QStringLiteral("answerPassword/salt");
const QString kHashKey = QStringLiteral("answerPassword/hash");
const QString kIterationsKey = QStringLiteral("answerPassword/iterations");

// The shipped password, kept only as its salted hash.
const QByteArray kDefaultSalt = QByteArray::fromHex("3f91968da42a382ec536db2f0d296334");
const QByteArray kDefaultHash =
    QByteArray::fromHex("c9597c37ee8845a67abe76b75b3181ec6e18ccfc890280a48edbe0c9f3016fc1");
constexpr int kDefaultIterations = 3000;

constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;
// A hand-edited setting with a tiny count would make the hash cheap to guess, a large one would
// make every keystroke in the password field slow (the check runs on each one); either way the
// setting is not ours and the shipped default applies.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 2 * AnswerPassword::kIterations;

// The file with the salt and hash is its owner's alone, and so is its folder, whatever the umask.
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kPrivateFolder = kPrivateFile | QFile::ExeOwner;

[[noreturn]] void cannotWrite(const QString& fileName) {
  throw std::runtime_error("Cannot write the settings file " + fileName.toStdString());
}

// Before the hash is written: the folder and the file exist with the owner's rights only. The
// settings are saved through a new file that takes the old one's rights, so they stay.
void makePrivate(const QString& fileName) {
  const QFileInfo file(fileName);
  const QString folder = file.absolutePath();
  QDir dir;
  if (!dir.exists(folder) &&
      !(dir.mkpath(QFileInfo(folder).absolutePath()) && dir.mkdir(folder, kPrivateFolder)))
    cannotWrite(fileName);
  if (!QFile::setPermissions(folder, kPrivateFolder)) cannotWrite(fileName);
  if (!file.exists()) {
    QFile created(fileName);
    if (!created.open(QIODevice::WriteOnly, kPrivateFile)) cannotWrite(fileName);
  }
  if (!QFile::setPermissions(fileName, kPrivateFile)) cannotWrite(fileName);
}

void save(QSettings& s) {
  s.sync();
  if (s.status() != QSettings::NoError) cannotWrite(s.fileName());
  if (!QFile::setPermissions(s.fileName(), kPrivateFile)) cannotWrite(s.fileName());
}

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                            iterations, kHashBytes);
}

}  // namespace

AnswerPassword::AnswerPassword()
    : salt_(kDefaultSalt), hash_(kDefaultHash), iterations_(kDefaultIterations) {
  const QSettings s = userSettings();
  if (!s.contains(kHashKey)) return;
  const QByteArray salt = QByteArray::fromHex(s.value(kSaltKey).toString().toLatin1());
  const QByteArray hash = QByteArray::fromHex(s.value(kHashKey).toString().toLatin1());
  bool ok = false;
  const int iterations = s.value(kIterationsKey).toInt(&ok);
  if (!ok || iterations < kMinIterations || iterations > kMaxIterations) return;
  if (salt.size() != kSaltBytes || hash.size() != kHashBytes) return;
  salt_ = salt;
  hash_ = hash;
  iterations_ = iterations;
}

bool AnswerPassword::matches(const QString& typed) const {
  // No password can be empty; the field is emptied by the program after every match.
  if (typed.isEmpty()) return false;
  const QByteArray key = derive(typed, salt_, iterations_);
  unsigned char diff = 0;
  for (int i = 0; i < kHashBytes; ++i) diff |= static_cast<unsigned char>(key[i] ^ hash_[i]);
  return diff == 0;
}

void AnswerPassword::store(const QString& password) {
  if (password.isEmpty()) throw std::invalid_argument("The password must not be empty");
  std::array<quint32, kSaltBytes / 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  const QByteArray salt(reinterpret_cast<const char*>(words.data()), kSaltBytes);
  QSettings s = userSettings();
  makePrivate(s.fileName());
  s.setValue(kSaltKey, QString::fromLatin1(salt.toHex()));
  s.setValue(kHashKey, QString::fromLatin1(derive(password, salt, kIterations).toHex()));
  s.setValue(kIterationsKey, kIterations);
  save(s);
}

void AnswerPassword::reset() {
  QSettings s = userSettings();
  makePrivate(s.fileName());
  s.remove(QStringLiteral("answerPassword"));
  save(s);
}

QString AnswerPassword::said(Change change) {
  switch (change) {
    case Change::kStored:
      return QStringLiteral("新密码已保存。");
    case Change::kWrongCurrent:
      return QStringLiteral("当前密码不对，密码没有改变。");
    case Change::kEmpty:
      return QStringLiteral("密码不能为空，密码没有改变。");
    case Change::kMismatch:
      return QStringLiteral("两次输入的密码不一样，密码没有改变。");
  }
  return {};
}

AnswerPassword::Change AnswerPassword::change(const QString& current, const QString& first,
                                              const QString& second) {
  if (!AnswerPassword().matches(current)) return Change::kWrongCurrent;
  if (first.isEmpty()) return Change::kEmpty;
  if (first != second) return Change::kMismatch;
  store(first);
  return Change::kStored;
}
