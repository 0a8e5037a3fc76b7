#include "answer_password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>
#include <array>
#include <stdexcept>

namespace {

const QString kOrganisation = QStringLiteral("suanlingbao");
const QString kApplication = QStringLiteral("suanlingbao");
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

QSettings settings() { return QSettings(QSettings::UserScope, kOrganisation, kApplication); }

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                            iterations, kHashBytes);
}

}  // namespace

AnswerPassword::AnswerPassword()
    : salt_(kDefaultSalt), hash_(kDefaultHash), iterations_(kDefaultIterations) {
  const QSettings s = settings();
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
  QSettings s = settings();
  s.setValue(kSaltKey, QString::fromLatin1(salt.toHex()));
  s.setValue(kHashKey, QString::fromLatin1(derive(password, salt, kIterations).toHex()));
  s.setValue(kIterationsKey, kIterations);
  s.sync();
  if (s.status() != QSettings::NoError)
    throw std::runtime_error("Cannot write the settings file " + s.fileName().toStdString());
}

void AnswerPassword::reset() {
  QSettings s = settings();
  s.remove(QStringLiteral("answerPassword"));
  s.sync();
  if (s.status() != QSettings::NoError)
    throw std::runtime_error("Cannot write the settings file " + s.fileName().toStdString());
}
