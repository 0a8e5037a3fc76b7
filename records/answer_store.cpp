#include "answer_store.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string_view>

#include "answer_store_schema.h"
#include "generator.h"
#include "log_format.h"
#include "system_errors.h"

namespace {

constexpr const char* kFileName = "答题记录.sqlite";
constexpr std::string_view kDraftSuffix = ".new";
constexpr int kBusyTimeoutMs = 2000;

// Why a paper could not be kept, or why the store could not be read: one clause each, finished
// by whoever shows it.
constexpr const char* kNotOurs = "答题记录.sqlite 不是算灵宝的答题记录，程序不会改动它";
constexpr const char* kNewer = "答题记录.sqlite 由更新版本的算灵宝写成，这个版本读不懂它";
constexpr const char* kDirectory = "答题记录.sqlite 是一个文件夹，不是答题记录";
constexpr const char* kReadOnly = "这个文件夹或答题记录.sqlite 不允许写入";
constexpr const char* kDiskFull = "磁盘已满";
constexpr const char* kBusy = "答题记录.sqlite 被另一个程序占用超过两秒";
constexpr const char* kCorrupt = "答题记录.sqlite 已经损坏";
constexpr const char* kOrphanLogPrefix = "答题记录.sqlite 不见了，它留下的答题记录.sqlite";
constexpr const char* kOrphanLogSuffix = " 还在，程序不会动它";
constexpr const char* kSymlink = "答题记录.sqlite 是一个符号链接，程序不会通过它读写别处的答题记录";
constexpr const char* kNotRegular =
    "答题记录.sqlite 不是普通文件（可能是设备或管道），程序不会动它";
constexpr const char* kCannotOpen = "打不开答题记录.sqlite（它可能在程序运行时被删除或移走了）";
constexpr const char* kFolderGone = "答题记录.sqlite 所在的文件夹不见了";
constexpr const char* kStoreGone = "答题记录.sqlite 在读写时被删除或移走了";
constexpr const char* kDiskError = "读写答题记录.sqlite 时磁盘出错";
constexpr const char* kErrnoPrefix = "（错误号 ";
constexpr const char* kWalUnread =
    "这个文件夹不允许写入，答题记录.sqlite-wal 里最近交的试卷没能读出来，列出的可能不全";
constexpr const char* kNoStore = "这个文件夹里还没有答题记录.sqlite";
constexpr const char* kFailedPrefix = "读写答题记录.sqlite 时出错（";
constexpr const char* kFailedSuffix = "）";
constexpr const char* kUnreadablePrefix = "读不出答题记录.sqlite（";
constexpr const char* kUnknownCode = "答题记录.sqlite 里没有印过 %1 这张试卷";
constexpr const char* kEnteredAlready = "%1 的成绩已经在 %2 录入过了";
constexpr const char* kNotEntered = "%1 的成绩还没有录入";
constexpr const char* kTooManyToEnter = "%1 有 %2 道题，一张试卷最多录入 40 道";
constexpr int kMostAnswers = 40;
constexpr int kCodeLength = 4;

// Version 1: a paper per hand-in, its rows beside it. The row's key makes it a clustered table,
// so reading every paper's rows in order is one pass.
constexpr const char* kCreateVersion1 = R"sql(
CREATE TABLE paper (
  id              INTEGER PRIMARY KEY,
  date_line       TEXT    NOT NULL,
  drawn_at_ms     INTEGER NOT NULL,
  handed_in_at_ms INTEGER NOT NULL,
  step_count      INTEGER NOT NULL,
  add_enabled     INTEGER NOT NULL,
  sub_enabled     INTEGER NOT NULL,
  mul_enabled     INTEGER NOT NULL,
  div_enabled     INTEGER NOT NULL,
  add_limit       TEXT    NOT NULL,
  sub_limit       TEXT    NOT NULL,
  mul_limit       TEXT    NOT NULL,
  div_limit       TEXT    NOT NULL,
  allow_negative  INTEGER NOT NULL,
  question_count  INTEGER NOT NULL,
  mode            INTEGER NOT NULL,
  score           TEXT    NOT NULL,
  minutes         INTEGER NOT NULL,
  seconds         INTEGER NOT NULL
);
CREATE INDEX paper_by_date_line ON paper (date_line);
CREATE TABLE answer (
  paper_id     INTEGER NOT NULL REFERENCES paper (id) ON DELETE CASCADE,
  position     INTEGER NOT NULL CHECK (position BETWEEN 1 AND 40),
  question     TEXT    NOT NULL,
  answer       TEXT    NOT NULL,
  typed        TEXT    NOT NULL,
  is_right     INTEGER NOT NULL,
  first_key_ms INTEGER,
  last_key_ms  INTEGER,
  PRIMARY KEY (paper_id, position)
) WITHOUT ROWID;
)sql";

// Each answer's question form (question_form.h's keys); every answer kept before is 求得数.
constexpr const char* kAddAnswerForm =
    "ALTER TABLE answer ADD COLUMN form TEXT NOT NULL DEFAULT 'result';";

// The papers printed for the child to work on paper, each under its short code, and
// which kept paper holds its marks once they are entered. Only new tables: every paper before
// stays as it was.
constexpr const char* kPrintedPapersStep = R"sql(
CREATE TABLE printed_paper (
  id            INTEGER PRIMARY KEY,
  code          TEXT    NOT NULL UNIQUE,
  title         TEXT    NOT NULL,
  printed_at_ms INTEGER NOT NULL,
  entered_paper INTEGER UNIQUE REFERENCES paper (id) ON DELETE SET NULL,
  entered_at_ms INTEGER
);
CREATE TABLE printed_question (
  printed_id INTEGER NOT NULL REFERENCES printed_paper (id) ON DELETE CASCADE,
  position   INTEGER NOT NULL CHECK (position >= 1),
  question   TEXT    NOT NULL,
  answer     TEXT    NOT NULL,
  PRIMARY KEY (printed_id, position)
) WITHOUT ROWID;
)sql";

// Each paper's own id made on this machine (a random UUID, filled in for the papers
// already kept and by the trigger for every new one), so a class's server keeps a paper sent twice
// once; and the class's acknowledgements, written only after the server has committed a paper.
constexpr const char* kAddClassQueue = R"sql(
ALTER TABLE paper ADD COLUMN uid TEXT;
CREATE TRIGGER paper_uid_made AFTER INSERT ON paper WHEN NEW.uid IS NULL
BEGIN
  UPDATE paper SET uid = lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' ||
    substr(hex(randomblob(2)), 2) || '-' || substr('89ab', 1 + (random() & 3), 1) ||
    substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6))) WHERE id = NEW.id;
END;
UPDATE paper SET uid = lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' ||
  substr(hex(randomblob(2)), 2) || '-' || substr('89ab', 1 + (random() & 3), 1) ||
  substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6)));
CREATE UNIQUE INDEX paper_by_uid ON paper (uid);
CREATE TABLE class_sent (
  class_key  TEXT    NOT NULL,
  paper_uid  TEXT    NOT NULL,
  sent_at_ms INTEGER NOT NULL,
  PRIMARY KEY (class_key, paper_uid)
) WITHOUT ROWID;
)sql";

constexpr std::array<const char*, 4> kSteps = {kCreateVersion1, kAddAnswerForm, kPrintedPapersStep,
                                               kAddClassQueue};
// The first version that holds the printed papers, wherever their step sits among the steps.
constexpr int kPrintedPapersFrom =
    static_cast<int>(std::find(kSteps.begin(), kSteps.end(), kPrintedPapersStep) - kSteps.begin()) +
    1;

enum class FileKind { kEmpty, kOurs, kNotOurs, kNewer };

int pragmaInt(SQLite::Database& db, const char* pragma) {
  return db.execAndGet(std::string("PRAGMA ") + pragma).getInt();
}

// A statement's result keeps it open, and with it a read transaction; each pragma's own ends here.
std::string pragmaText(SQLite::Database& db, const char* pragma) {
  return db.execAndGet(std::string("PRAGMA ") + pragma).getString();
}

// Reads only: a file that turns out not to be ours has not been touched.
FileKind classify(SQLite::Database& db) {
  const int applicationId = pragmaInt(db, "application_id");
  const int version = pragmaInt(db, "user_version");
  const int objects = db.execAndGet("SELECT count(*) FROM sqlite_schema").getInt();
  if (applicationId == 0 && version == 0 && objects == 0) return FileKind::kEmpty;
  if (applicationId != answer_store_schema::kApplicationId || version < 1)
    return FileKind::kNotOurs;
  if (version > static_cast<int>(kSteps.size())) return FileKind::kNewer;
  return FileKind::kOurs;
}

// A file this program must leave as it is refuses the paper.
void requireWritable(SQLite::Database& db) {
  const FileKind kind = classify(db);
  if (kind == FileKind::kNotOurs) throw StoreError(kNotOurs);
  if (kind == FileKind::kNewer) throw StoreError(kNewer);
}

bool folderWritable(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  return access(folder.c_str(), W_OK) == 0 &&
         (access(file.c_str(), F_OK) != 0 || access(file.c_str(), W_OK) == 0);
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : ".";
}

bool folderThere(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_directory(folderOf(file), ec);
}

bool storeStillThere(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec));
}

// Why the name cannot be the store, or nothing when it is absent or a plain file. A symlink
// would send this folder's papers into another folder's store (or anything else it points to);
// a device or a pipe is no database.
std::optional<std::string> refusedAsStore(const std::filesystem::path& file) {
  struct stat st {};
  if (lstat(file.c_str(), &st) != 0) return std::nullopt;
  if (S_ISLNK(st.st_mode)) return kSymlink;
  if (S_ISDIR(st.st_mode)) return kDirectory;
  if (!S_ISREG(st.st_mode)) return kNotRegular;
  return std::nullopt;
}

std::string failed(const std::string& detail) { return kFailedPrefix + detail + kFailedSuffix; }

// SQLite's result (and the system's errno behind an I/O error) as the reason a user can act on.
std::string reasonFor(const SQLite::Exception& e, sqlite3* handle,
                      const std::filesystem::path& file) {
  const int systemErrno = handle ? sqlite3_system_errno(handle) : 0;
  switch (e.getErrorCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kBusy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return kReadOnly;
    case SQLITE_FULL:
      return kDiskFull;
    case SQLITE_NOTADB:
      return kNotOurs;
    case SQLITE_CORRUPT:
      return kCorrupt;
    case SQLITE_IOERR:
      if (systemErrno == ENOSPC || systemErrno == EDQUOT || systemErrno == EFBIG) return kDiskFull;
      if (systemErrno == EROFS || systemErrno == EACCES) return kReadOnly;
      if (!storeStillThere(file)) return kStoreGone;
      return systemErrno == 0
                 ? std::string(kDiskError)
                 : kDiskError + (kErrnoPrefix + std::to_string(systemErrno)) + kFailedSuffix;
    case SQLITE_CANTOPEN:
      if (!folderThere(file)) return kFolderGone;
      if (!folderWritable(file)) return kReadOnly;
      return kCannotOpen;
    default:
      break;
  }
  return failed(e.what());
}

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::filesystem::path& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

void removeWithSidecars(const std::filesystem::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    std::filesystem::remove(file.string() + suffix, ec);
}

// The new name reaches the disk with the store it names.
void syncFolder(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

void checkRegularFile(const std::filesystem::path& file) {
  if (const auto refused = refusedAsStore(file)) throw StoreError(*refused);
}

}  // namespace

namespace answer_store_schema {

std::span<const char* const> steps() { return kSteps; }

void upgrade(SQLite::Database& db, std::span<const char* const> steps) {
  const int from = pragmaInt(db, "user_version");
  for (std::size_t v = static_cast<std::size_t>(from); v < steps.size(); ++v) db.exec(steps[v]);
  db.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
  db.exec("PRAGMA user_version = " + std::to_string(steps.size()));
}

}  // namespace answer_store_schema

namespace {

// "%1 … %2" with its parts put in.
std::string filled(std::string text, const std::string& first, const std::string& second = {}) {
  if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, first);
  if (const auto at = text.find("%2"); at != std::string::npos) text.replace(at, 2, second);
  return text;
}

std::string newCode(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> pick(0, kPaperCodeLetters.size() - 1);
  std::string code(kPaperCodePrefix);
  for (int i = 0; i < kCodeLength; ++i) code += kPaperCodeLetters[pick(random)];
  return code;
}

bool hasCode(SQLite::Database& db, const std::string& code) {
  SQLite::Statement q(db, "SELECT 1 FROM printed_paper WHERE code = ?");
  q.bind(1, code);
  return q.executeStep();
}

void readPrintedQuestions(SQLite::Database& db, PrintedPaper& paper) {
  SQLite::Statement q(db,
                      "SELECT question, answer FROM printed_question WHERE printed_id = ? "
                      "ORDER BY position");
  q.bind(1, paper.id);
  while (q.executeStep())
    paper.questions.push_back({q.getColumn(0).getString(), q.getColumn(1).getString()});
}

PrintedPaper printedRow(SQLite::Statement& p) {
  PrintedPaper k;
  k.id = p.getColumn(0).getInt64();
  k.code = p.getColumn(1).getString();
  k.title = p.getColumn(2).getString();
  k.printedAtMs = p.getColumn(3).getInt64();
  k.enteredPaper = p.getColumn(4).isNull() ? 0 : p.getColumn(4).getInt64();
  k.enteredAtMs = p.getColumn(5).isNull() ? 0 : p.getColumn(5).getInt64();
  return k;
}

constexpr const char* kSelectPrinted =
    "SELECT id, code, title, printed_at_ms, entered_paper, entered_at_ms FROM printed_paper";

PrintedPaper printedByCode(SQLite::Database& db, const std::string& code) {
  SQLite::Statement p(db, std::string(kSelectPrinted) + " WHERE code = ?");
  p.bind(1, code);
  if (!p.executeStep()) throw StoreError(filled(kUnknownCode, code));
  PrintedPaper paper = printedRow(p);
  readPrintedQuestions(db, paper);
  return paper;
}

// The day of a moment on the local calendar: "2027年1月5日".
std::string dayText(std::int64_t ms) {
  const std::string line =
      LogTime::localAt(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms))).text();
  return line.substr(0, line.find(' '));
}

}  // namespace

std::optional<std::string> normalPaperCode(std::string_view typed) {
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.front())))
    typed.remove_prefix(1);
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.back())))
    typed.remove_suffix(1);
  if (typed.starts_with(kPaperCodePrefix)) typed.remove_prefix(kPaperCodePrefix.size());
  if (typed.size() != static_cast<std::size_t>(kCodeLength)) return std::nullopt;
  std::string code(kPaperCodePrefix);
  for (const char c : typed) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (kPaperCodeLetters.find(upper) == std::string_view::npos) return std::nullopt;
    code += upper;
  }
  return code;
}

KeptPaper markedPaper(const PrintedPaper& printed, const PaperMarks& marks,
                      std::int64_t enteredAtMs) {
  const int n = static_cast<int>(printed.questions.size());
  if (n > kMostAnswers) throw StoreError(filled(kTooManyToEnter, printed.code, std::to_string(n)));
  std::vector<bool> wrong(static_cast<std::size_t>(n) + 1, false);
  for (const int w : marks.wrong) {
    if (w < 1 || w > n) throw std::invalid_argument("position " + std::to_string(w));
    wrong[static_cast<std::size_t>(w)] = true;
  }
  KeptPaper paper;
  paper.dateLine = LogTime::localAt(std::chrono::system_clock::time_point(
                                        std::chrono::milliseconds(enteredAtMs)))
                       .text();
  paper.drawnAtMs = printed.printedAtMs;
  paper.handedInAtMs = enteredAtMs;
  paper.mode = PaperMode::kOnPaper;
  paper.settings.questionCount = n;
  int right = 0;
  for (int i = 1; i <= n; ++i) {
    const PrintedQuestion& q = printed.questions[static_cast<std::size_t>(i - 1)];
    KeptAnswer a;
    a.position = i;
    a.question = q.question;
    a.answer = q.answer;
    // A printed question of a form (□＋5＝12) is kept as that form, as a paper on screen keeps it.
    if (const auto read = questionFromText(q.question)) a.form = read->form;
    a.right = !wrong[static_cast<std::size_t>(i)];
    const auto written = marks.written.find(i);
    a.typed = a.right ? q.answer : written != marks.written.end() ? written->second : "";
    if (a.right) ++right;
    int steps = 0;
    for (std::size_t s = 0; s < kSigns.size(); ++s)
      for (auto at = q.question.find(kSigns[s]); at != std::string::npos;
           at = q.question.find(kSigns[s], at + 1)) {
        ++steps;
        (s == 0   ? paper.settings.addEnabled
         : s == 1 ? paper.settings.subEnabled
         : s == 2 ? paper.settings.mulEnabled
                  : paper.settings.divEnabled) = true;
      }
    paper.settings.stepCount = std::max(paper.settings.stepCount, steps);
    paper.answers.push_back(std::move(a));
  }
  paper.score = formatScore(n == 0 ? 0.0 : 100.0 * right / n);
  paper.minutes = std::max(0, marks.minutes.value_or(0));
  paper.seconds = 0;
  return paper;
}

struct AnswerStore::Impl {
  std::filesystem::path file;
  // Held from the first keep on, so later hand-ins only append; dropped after any failure and
  // whenever the name no longer leads to the file it was opened on (deleted or replaced).
  std::optional<SQLite::Database> db;
  std::optional<FileIdentity> openedOn;

  [[nodiscard]] std::filesystem::path draftOf(pid_t pid) const {
    return file.string() + "." + std::to_string(pid) + std::string(kDraftSuffix);
  }

  // Drafts left by windows killed while they made the store (this process's own pid included,
  // from an earlier process that had it).
  void removeDeadDrafts() const {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string prefix = file.filename().string() + ".";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(prefix) || !name.ends_with(kDraftSuffix)) continue;
      const std::string digits =
          name.substr(prefix.size(), name.size() - prefix.size() - kDraftSuffix.size());
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = static_cast<pid_t>(std::stol(digits));
      if (pid == getpid() || (kill(pid, 0) != 0 && errno == ESRCH))
        removeWithSidecars(draftOf(pid));
    }
  }

  // A new store is made whole beside its name and then linked to it, which never replaces a
  // file: a reader, or a window killed meanwhile, finds either no store or a complete empty one.
  void create() {
    // A store deleted without its write-ahead log: SQLite would read that log into a new store
    // as if it were its own.
    for (const char* sidecar : {"-wal", "-journal"}) {
      std::error_code ec;
      if (std::filesystem::file_size(file.string() + sidecar, ec) > 0 && !ec)
        throw StoreError(kOrphanLogPrefix + std::string(sidecar) + kOrphanLogSuffix);
    }
    removeDeadDrafts();
    const std::filesystem::path draft = draftOf(getpid());
    try {
      SQLite::Database d(draft.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                         kBusyTimeoutMs);
      d.exec("PRAGMA journal_mode = WAL");
      d.exec("PRAGMA synchronous = FULL");
      SQLite::Transaction t(d, SQLite::TransactionBehavior::IMMEDIATE);
      answer_store_schema::upgrade(d, kSteps);
      t.commit();
    } catch (...) {
      removeWithSidecars(draft);
      throw;
    }
    // Another window may have linked its own first: that one is the store, and as good.
    if (link(draft.c_str(), file.c_str()) != 0 && errno != EEXIST) {
      const int err = errno;
      removeWithSidecars(draft);
      throw StoreError(err == ENOSPC || err == EDQUOT                  ? kDiskFull
                       : err == EACCES || err == EROFS || err == EPERM ? kReadOnly
                                                                       : failed(errnoReason(err)));
    }
    removeWithSidecars(draft);
    syncFolder(file);
  }

  void open() {
    checkRegularFile(file);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) create();
    db.emplace(file.string(), SQLite::OPEN_READWRITE, kBusyTimeoutMs);
    requireWritable(*db);
    // Only now, on a file that is ours or empty, is anything written: the journal mode lives in
    // the file's header.
    if (pragmaText(*db, "journal_mode") != "wal" && pragmaText(*db, "journal_mode = WAL") != "wal")
      throw StoreError(folderWritable(file) ? failed("WAL") : kReadOnly);
    db->exec("PRAGMA synchronous = FULL");
    db->exec("PRAGMA foreign_keys = ON");
    openedOn = identityOf(file);
  }

  void drop() {
    db.reset();
    openedOn.reset();
  }

  // The store this window held was deleted or replaced. SQLite leaves the write-ahead log of a
  // deleted store behind; the very log this connection wrote belongs to no store now and would
  // be read into the next one, so it goes with it.
  void dropMoved() {
    const std::string wal = file.string() + "-wal";
    const std::optional<FileIdentity> ownLog = identityOf(wal);
    drop();
    if (!identityOf(file) && ownLog && identityOf(wal) == ownLog) {
      std::error_code ec;
      std::filesystem::remove(wal, ec);
      std::filesystem::remove(file.string() + "-shm", ec);
    }
  }

  template <typename Write>
  auto run(Write&& write);

  // One paper and its rows, inside the caller's transaction.
  std::int64_t insert(const KeptPaper& paper) {
    SQLite::Statement insertPaper(*db,
                                  "INSERT INTO paper (date_line, drawn_at_ms, handed_in_at_ms, "
                                  "step_count, add_enabled, sub_enabled, mul_enabled, div_enabled, "
                                  "add_limit, sub_limit, mul_limit, div_limit, allow_negative, "
                                  "question_count, mode, score, minutes, seconds) "
                                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    insertPaper.bind(1, paper.dateLine);
    insertPaper.bind(2, paper.drawnAtMs);
    insertPaper.bind(3, paper.handedInAtMs);
    insertPaper.bind(4, paper.settings.stepCount);
    insertPaper.bind(5, paper.settings.addEnabled ? 1 : 0);
    insertPaper.bind(6, paper.settings.subEnabled ? 1 : 0);
    insertPaper.bind(7, paper.settings.mulEnabled ? 1 : 0);
    insertPaper.bind(8, paper.settings.divEnabled ? 1 : 0);
    insertPaper.bind(9, paper.settings.addLimit);
    insertPaper.bind(10, paper.settings.subLimit);
    insertPaper.bind(11, paper.settings.mulLimit);
    insertPaper.bind(12, paper.settings.divLimit);
    insertPaper.bind(13, paper.settings.allowNegative ? 1 : 0);
    insertPaper.bind(14, paper.settings.questionCount);
    insertPaper.bind(15, static_cast<int>(paper.mode));
    insertPaper.bind(16, paper.score);
    insertPaper.bind(17, paper.minutes);
    insertPaper.bind(18, paper.seconds);
    insertPaper.exec();
    const std::int64_t id = db->getLastInsertRowid();

    SQLite::Statement insertAnswer(*db,
                                   "INSERT INTO answer (paper_id, position, question, answer, "
                                   "typed, is_right, first_key_ms, last_key_ms, form) "
                                   "VALUES (?,?,?,?,?,?,?,?,?)");
    for (const KeptAnswer& a : paper.answers) {
      insertAnswer.bind(1, id);
      insertAnswer.bind(2, a.position);
      insertAnswer.bind(3, a.question);
      insertAnswer.bind(4, a.answer);
      insertAnswer.bind(5, a.typed);
      insertAnswer.bind(6, a.right ? 1 : 0);
      if (a.firstKeyMs)
        insertAnswer.bind(7, *a.firstKeyMs);
      else
        insertAnswer.bind(7);
      if (a.lastKeyMs)
        insertAnswer.bind(8, *a.lastKeyMs);
      else
        insertAnswer.bind(8);
      insertAnswer.bind(9, std::string(formKey(a.form)));
      insertAnswer.exec();
      insertAnswer.reset();
    }
    return id;
  }
};

AnswerStore::AnswerStore(std::filesystem::path file) : impl_(std::make_unique<Impl>()) {
  impl_->file = std::move(file);
}

AnswerStore::~AnswerStore() = default;

std::filesystem::path AnswerStore::defaultPath() { return std::filesystem::path(kFileName); }

std::filesystem::path answerStoreBeside(const std::filesystem::path& logOrFolder) {
  std::error_code unknown;  // a path that cannot be looked at is taken for a file's
  const bool folder = std::filesystem::is_directory(logOrFolder, unknown);
  return (folder ? logOrFolder : logOrFolder.parent_path()) / kFileName;
}

const std::filesystem::path& AnswerStore::file() const { return impl_->file; }

template <typename Write>
auto AnswerStore::Impl::run(Write&& write) {
  try {
    if (db && identityOf(file) != openedOn) dropMoved();
    if (!db) open();
    SQLite::Transaction transaction(*db, SQLite::TransactionBehavior::IMMEDIATE);
    try {
      // Another window may have created, upgraded or replaced the store since this one opened it.
      requireWritable(*db);
      if (pragmaInt(*db, "user_version") < static_cast<int>(kSteps.size()))
        answer_store_schema::upgrade(*db, kSteps);
      auto result = write(*db);
      transaction.commit();
      return result;
    } catch (const SQLite::Exception& e) {
      // Read the system's error now: the rollback that follows makes calls of its own.
      throw StoreError(reasonFor(e, db->getHandle(), file));
    }
  } catch (const StoreError&) {
    drop();
    throw;
  } catch (const std::invalid_argument&) {
    throw;  // marks that do not fit their paper: the store is as good as before
  } catch (const SQLite::Exception& e) {
    const std::string reason = reasonFor(e, db ? db->getHandle() : nullptr, file);
    drop();
    throw StoreError(reason);
  } catch (const std::exception& e) {
    drop();
    throw StoreError(failed(e.what()));
  }
}

std::int64_t AnswerStore::keep(const KeptPaper& paper) {
  return impl_->run([&](SQLite::Database&) { return impl_->insert(paper); });
}

void AnswerStore::keepPrinted(std::vector<PrintedPaper>& papers) {
  impl_->run([&](SQLite::Database& db) {
    std::mt19937 random(std::random_device{}());
    SQLite::Statement insertPaper(
        db, "INSERT INTO printed_paper (code, title, printed_at_ms) VALUES (?,?,?)");
    SQLite::Statement insertQuestion(
        db,
        "INSERT INTO printed_question (printed_id, position, question, answer) VALUES (?,?,?,?)");
    for (PrintedPaper& paper : papers) {
      do paper.code = newCode(random);
      while (hasCode(db, paper.code));
      insertPaper.bind(1, paper.code);
      insertPaper.bind(2, paper.title);
      insertPaper.bind(3, paper.printedAtMs);
      insertPaper.exec();
      insertPaper.reset();
      paper.id = db.getLastInsertRowid();
      int position = 0;
      for (const PrintedQuestion& q : paper.questions) {
        insertQuestion.bind(1, paper.id);
        insertQuestion.bind(2, ++position);
        insertQuestion.bind(3, q.question);
        insertQuestion.bind(4, q.answer);
        insertQuestion.exec();
        insertQuestion.reset();
      }
    }
    return 0;
  });
}

std::int64_t AnswerStore::enterMarks(const std::string& code, const PaperMarks& marks,
                                     std::int64_t enteredAtMs) {
  return impl_->run([&](SQLite::Database& db) {
    const PrintedPaper printed = printedByCode(db, code);
    if (printed.enteredPaper != 0)
      throw StoreError(filled(kEnteredAlready, code, dayText(printed.enteredAtMs)));
    const std::int64_t id = impl_->insert(markedPaper(printed, marks, enteredAtMs));
    SQLite::Statement link(
        db, "UPDATE printed_paper SET entered_paper = ?, entered_at_ms = ? WHERE id = ?");
    link.bind(1, id);
    link.bind(2, enteredAtMs);
    link.bind(3, printed.id);
    link.exec();
    return id;
  });
}

std::int64_t AnswerStore::correctMarks(const std::string& code, const PaperMarks& marks) {
  return impl_->run([&](SQLite::Database& db) {
    const PrintedPaper printed = printedByCode(db, code);
    if (printed.enteredPaper == 0) throw StoreError(filled(kNotEntered, code));
    // Kept anew under a new number on the day first entered: a reader that read up to the old
    // one sees it gone and reads the store again.
    KeptPaper paper = markedPaper(printed, marks, printed.enteredAtMs);
    SQLite::Statement remove(db, "DELETE FROM paper WHERE id = ?");
    remove.bind(1, printed.enteredPaper);
    remove.exec();
    const std::int64_t id = impl_->insert(paper);
    SQLite::Statement link(db, "UPDATE printed_paper SET entered_paper = ? WHERE id = ?");
    link.bind(1, id);
    link.bind(2, printed.id);
    link.exec();
    return id;
  });
}

void AnswerStore::withdrawMarks(const std::string& code) {
  impl_->run([&](SQLite::Database& db) {
    const PrintedPaper printed = printedByCode(db, code);
    if (printed.enteredPaper == 0) throw StoreError(filled(kNotEntered, code));
    SQLite::Statement remove(db, "DELETE FROM paper WHERE id = ?");
    remove.bind(1, printed.enteredPaper);
    remove.exec();
    SQLite::Statement unlink(
        db, "UPDATE printed_paper SET entered_paper = NULL, entered_at_ms = NULL WHERE id = ?");
    unlink.bind(1, printed.id);
    unlink.exec();
    return 0;
  });
}

namespace {

// A mode a later version may add reads as an ordinary paper.
PaperMode paperModeOf(int stored) {
  switch (stored) {
    case static_cast<int>(PaperMode::kReview):
      return PaperMode::kReview;
    case static_cast<int>(PaperMode::kDaily):
      return PaperMode::kDaily;
    case static_cast<int>(PaperMode::kOnPaper):
      return PaperMode::kOnPaper;
    default:
      return PaperMode::kOrdinary;
  }
}

// "file:" URI of a path, for the immutable open below.
std::string uriOf(const std::filesystem::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char c : std::filesystem::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#') {
      uri += '%';
      uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
      uri += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      uri += c;
    }
  }
  return uri;
}

std::optional<std::int64_t> optionalInt(const SQLite::Column& c) {
  if (c.isNull()) return std::nullopt;
  return c.getInt64();
}

void readPapers(SQLite::Database& db, std::vector<KeptPaper>& papers, std::int64_t afterId) {
  SQLite::Statement count(db, "SELECT count(*) FROM paper WHERE id > ?");
  count.bind(1, afterId);
  if (count.executeStep()) papers.reserve(static_cast<std::size_t>(count.getColumn(0).getInt64()));
  SQLite::Statement p(db,
                      "SELECT id, date_line, drawn_at_ms, handed_in_at_ms, step_count, "
                      "add_enabled, sub_enabled, mul_enabled, div_enabled, add_limit, sub_limit, "
                      "mul_limit, div_limit, allow_negative, question_count, mode, score, "
                      "minutes, seconds FROM paper WHERE id > ? ORDER BY id");
  p.bind(1, afterId);
  while (p.executeStep()) {
    KeptPaper k;
    k.id = p.getColumn(0).getInt64();
    k.dateLine = p.getColumn(1).getString();
    k.drawnAtMs = p.getColumn(2).getInt64();
    k.handedInAtMs = p.getColumn(3).getInt64();
    k.settings.stepCount = p.getColumn(4).getInt();
    k.settings.addEnabled = p.getColumn(5).getInt() != 0;
    k.settings.subEnabled = p.getColumn(6).getInt() != 0;
    k.settings.mulEnabled = p.getColumn(7).getInt() != 0;
    k.settings.divEnabled = p.getColumn(8).getInt() != 0;
    k.settings.addLimit = p.getColumn(9).getString();
    k.settings.subLimit = p.getColumn(10).getString();
    k.settings.mulLimit = p.getColumn(11).getString();
    k.settings.divLimit = p.getColumn(12).getString();
    k.settings.allowNegative = p.getColumn(13).getInt() != 0;
    k.settings.questionCount = p.getColumn(14).getInt();
    k.mode = paperModeOf(p.getColumn(15).getInt());
    k.score = p.getColumn(16).getString();
    k.minutes = p.getColumn(17).getInt();
    k.seconds = p.getColumn(18).getInt();
    k.answers.reserve(static_cast<std::size_t>(std::clamp(k.settings.questionCount, 0, 40)));
    papers.push_back(std::move(k));
  }

  // Both tables are in key order, so the rows are matched to their papers in one pass. A store
  // from before the answers' forms is read as it lies, its answers all 求得数.
  const bool withForms =
      db.execAndGet("SELECT count(*) FROM pragma_table_info('answer') WHERE name = 'form'")
          .getInt() > 0;
  SQLite::Statement a(db, std::string("SELECT paper_id, position, question, answer, typed, "
                                      "is_right, first_key_ms, last_key_ms, ") +
                              (withForms ? "form" : "'result'") +
                              " FROM answer WHERE paper_id > ? ORDER BY paper_id, position");
  a.bind(1, afterId);
  auto paper = papers.begin();
  while (a.executeStep()) {
    const std::int64_t paperId = a.getColumn(0).getInt64();
    while (paper != papers.end() && paper->id < paperId) ++paper;
    if (paper == papers.end()) break;
    if (paper->id != paperId) continue;
    KeptAnswer k;
    k.position = a.getColumn(1).getInt();
    k.question = a.getColumn(2).getString();
    k.answer = a.getColumn(3).getString();
    k.typed = a.getColumn(4).getString();
    k.right = a.getColumn(5).getInt() != 0;
    k.firstKeyMs = optionalInt(a.getColumn(6));
    k.lastKeyMs = optionalInt(a.getColumn(7));
    k.form = formOfKey(a.getColumn(8).getString()).value_or(QuestionForm::kResult);
    paper->answers.push_back(std::move(k));
  }
}

}  // namespace

namespace {

enum class ReadAs { kShared, kImmutable, kPrivateCopy };

// The connection lives in one call on one thread: SQLite's own mutexes are not needed.
const int kReadFlags = SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX;

SQLite::Database openToRead(const std::filesystem::path& file, ReadAs how) {
  switch (how) {
    case ReadAs::kShared:
      return SQLite::Database(file.string(), kReadFlags, kBusyTimeoutMs);
    case ReadAs::kImmutable:
      return SQLite::Database(uriOf(file) + "?immutable=1", kReadFlags | SQLite::OPEN_URI);
    case ReadAs::kPrivateCopy:
      // Nobody else has the copy: SQLite may rebuild its shared memory from the -wal.
      return SQLite::Database(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX);
  }
  throw std::logic_error("unknown read");
}

// One snapshot for both tables, however many hand-ins land meanwhile.
StoreContents readOnce(const std::filesystem::path& file, ReadAs how, std::int64_t afterId) {
  SQLite::Database db = openToRead(file, how);
  SQLite::Transaction snapshot(db, SQLite::TransactionBehavior::DEFERRED);
  StoreContents contents;
  switch (classify(db)) {
    case FileKind::kEmpty:
      return contents;
    case FileKind::kNotOurs:
      return {{}, StoreProblem::kNotOurs, kNotOurs, {}};
    case FileKind::kNewer:
      return {{}, StoreProblem::kNewer, kNewer, {}};
    case FileKind::kOurs:
      break;
  }
  if (afterId > 0) {
    SQLite::Statement upTo(db, "SELECT count(*) FROM paper WHERE id <= ?");
    upTo.bind(1, afterId);
    if (upTo.executeStep()) contents.papersUpTo = upTo.getColumn(0).getInt64();
    SQLite::Statement last(db, "SELECT drawn_at_ms, handed_in_at_ms FROM paper WHERE id = ?");
    last.bind(1, afterId);
    if (last.executeStep()) {
      contents.afterDrawnAtMs = last.getColumn(0).getInt64();
      contents.afterHandedInAtMs = last.getColumn(1).getInt64();
    }
  }
  readPapers(db, contents.papers, afterId);
  if (pragmaInt(db, "user_version") >= kPrintedPapersFrom) {
    SQLite::Statement p(db, std::string(kSelectPrinted) + " ORDER BY id");
    while (p.executeStep()) contents.printed.push_back(printedRow(p));
    for (PrintedPaper& paper : contents.printed) readPrintedQuestions(db, paper);
  }
  snapshot.commit();
  return contents;
}

// What a file's content is known by: a hand-in landing changes its size or modification time.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const std::filesystem::path& file) {
  std::error_code ec;
  FileStamp stamp{std::filesystem::file_size(file, ec), {}};
  if (ec) return std::nullopt;
  stamp.written = std::filesystem::last_write_time(file, ec);
  if (ec) return std::nullopt;
  return stamp;
}

// A private folder under TMPDIR, removed with everything in it when this goes.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::string pattern = (tmp / "suanlingbao-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The store and its -wal copied side by side to a private folder and read there. A window still
// writing meanwhile shows in the stamps of the two files, and the copy is made again. The -shm is
// left behind: SQLite rebuilds it from the -wal. Nothing when no good copy could be made.
std::optional<StoreContents> readPrivateCopy(const std::filesystem::path& file,
                                             std::int64_t afterId) {
  const std::filesystem::path wal = file.string() + "-wal";
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::error_code ec;
    const PrivateFolder folder;
    if (folder.path().empty()) return std::nullopt;
    const std::filesystem::path copy = folder.path() / file.filename();
    const auto storeBefore = stampOf(file), walBefore = stampOf(wal);
    if (!std::filesystem::copy_file(file, copy, ec) ||
        !std::filesystem::copy_file(wal, copy.string() + "-wal", ec))
      return std::nullopt;
    if (stampOf(file) != storeBefore || stampOf(wal) != walBefore) continue;
    try {
      return readOnce(copy, ReadAs::kPrivateCopy, afterId);
    } catch (const SQLite::Exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Papers still in a -wal that this reader may not open beside the store.
bool walHoldsPages(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::file_size(file.string() + "-wal", ec) > 0 && !ec;
}

std::string unreadableReason(const SQLite::Exception& e, const std::filesystem::path& file) {
  switch (e.getErrorCode()) {
    case SQLITE_NOTADB:
      return kNotOurs;
    case SQLITE_BUSY:
      return kBusy;
    case SQLITE_CANTOPEN:
      if (!folderThere(file)) return kFolderGone;
      return storeStillThere(file) ? kCannotOpen : kStoreGone;
    case SQLITE_IOERR:
      return storeStillThere(file) ? kDiskError : kStoreGone;
    default:
      return kUnreadablePrefix + std::string(e.what()) + kFailedSuffix;
  }
}

StoreContents readStore(const std::filesystem::path& file, std::int64_t afterId) {
  auto fail = [](StoreProblem problem, std::string message) {
    return StoreContents{{}, problem, std::move(message), {}};
  };
  struct stat st {};
  if (lstat(file.c_str(), &st) != 0) return fail(StoreProblem::kNoStore, kNoStore);
  if (const auto refused = refusedAsStore(file)) return fail(StoreProblem::kNotOurs, *refused);
  try {
    try {
      return readOnce(file, ReadAs::kShared, afterId);
    } catch (const SQLite::Exception& e) {
      // A WAL store in a folder that may not be written: SQLite cannot make the shared-memory
      // file its readers need. Papers still in the -wal are read from a private copy; without
      // a -wal the store is read as it lies.
      const int code = e.getErrorCode();
      if ((code != SQLITE_CANTOPEN && code != SQLITE_READONLY) || folderWritable(file)) throw;
    }
    if (!walHoldsPages(file)) return readOnce(file, ReadAs::kImmutable, afterId);
    if (std::optional<StoreContents> copied = readPrivateCopy(file, afterId))
      return *std::move(copied);
    // The last window closed meanwhile and put every paper into the store itself.
    if (!walHoldsPages(file)) return readOnce(file, ReadAs::kImmutable, afterId);
    StoreContents contents = readOnce(file, ReadAs::kImmutable, afterId);
    if (contents.problem == StoreProblem::kNone) contents.notice = kWalUnread;
    return contents;
  } catch (const SQLite::Exception& e) {
    const int code = e.getErrorCode();
    return fail(code == SQLITE_NOTADB ? StoreProblem::kNotOurs : StoreProblem::kUnreadable,
                unreadableReason(e, file));
  } catch (const std::exception& e) {
    return fail(StoreProblem::kUnreadable,
                kUnreadablePrefix + std::string(e.what()) + kFailedSuffix);
  }
}

}  // namespace

StoreContents readAnswerStore(const std::filesystem::path& file, std::int64_t afterId) {
  StoreContents contents = readStore(file, afterId);
  // The one place the marks are applied: every reader of the store counts without them.
  contents.marks = readSetAside(file.parent_path());
  if (contents.marks.keys.empty()) return contents;
  std::vector<KeptPaper> counted;
  counted.reserve(contents.papers.size());
  for (KeptPaper& paper : contents.papers) {
    const bool aside =
        contents.marks.mayHold(paper.dateLine) && contents.marks.contains(setAsideKey(paper));
    (aside ? contents.setAside : counted).push_back(std::move(paper));
  }
  contents.papers = std::move(counted);
  return contents;
}

namespace {

// The store opened for the class sender's few writes; a file that is not ours or newer is refused
// before anything is written. An older store is brought up to date, as a hand-in would.
SQLite::Database openForClass(const std::filesystem::path& file) {
  checkRegularFile(file);
  SQLite::Database db(file.string(), SQLite::OPEN_READWRITE, kBusyTimeoutMs);
  requireWritable(db);
  db.exec("PRAGMA foreign_keys = ON");
  if (pragmaInt(db, "user_version") < static_cast<int>(kSteps.size())) {
    SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
    requireWritable(db);
    if (pragmaInt(db, "user_version") < static_cast<int>(kSteps.size()))
      answer_store_schema::upgrade(db, kSteps);
    t.commit();
  }
  return db;
}

template <class Work>
auto forClass(Work&& work) {
  try {
    return work();
  } catch (const StoreError&) {
    throw;
  } catch (const SQLite::Exception& e) {
    throw StoreError(failed(e.what()));
  }
}

}  // namespace

std::vector<QueuedPaper> unsentPapers(const std::filesystem::path& file,
                                      const std::string& classKey, std::int64_t sinceMs) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  return forClass([&] {
    std::map<std::int64_t, std::string> uids;
    {
      SQLite::Database db = openForClass(file);
      SQLite::Statement q(db,
                          "SELECT id, uid FROM paper WHERE handed_in_at_ms >= ? AND uid NOT IN"
                          " (SELECT paper_uid FROM class_sent WHERE class_key = ?) ORDER BY id");
      q.bind(1, sinceMs);
      q.bind(2, classKey);
      while (q.executeStep()) uids.emplace(q.getColumn(0).getInt64(), q.getColumn(1).getString());
    }
    std::vector<QueuedPaper> queue;
    if (uids.empty()) return queue;
    // Read through the store's one reader, so a paper set aside is not among them.
    StoreContents contents = readAnswerStore(file, uids.begin()->first - 1);
    if (contents.problem != StoreProblem::kNone) throw StoreError(contents.message);
    for (KeptPaper& paper : contents.papers) {
      const auto uid = uids.find(paper.id);
      if (uid != uids.end()) queue.push_back({uid->second, std::move(paper)});
    }
    return queue;
  });
}

void markSent(const std::filesystem::path& file, const std::string& classKey,
              const std::string& paperUid, std::int64_t sentAtMs) {
  forClass([&] {
    SQLite::Database db = openForClass(file);
    SQLite::Statement mark(db,
                           "INSERT OR IGNORE INTO class_sent (class_key, paper_uid, sent_at_ms)"
                           " VALUES (?, ?, ?)");
    mark.bind(1, classKey);
    mark.bind(2, paperUid);
    mark.bind(3, sentAtMs);
    mark.exec();
  });
}
