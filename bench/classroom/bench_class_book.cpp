// The class book on a year of a class: 50 pupils × 200 papers × 40 answers (400,000 answers) on a
// real server, read with the teacher's login as the window reads it, against reading every answer
// of the class into the program. Uses the server SLB_PG_ENV names (the class tests' pg.env), or
// starts one of its own with scripts/pg-test-server.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <pqxx/pqxx>
#include <string>

#include "class_admin.h"
#include "class_book.h"
#include "class_schema.h"
#include "class_server.h"

namespace {

constexpr int kPupils = 50;
constexpr int kPapers = 200;
constexpr int kRows = 40;

std::map<std::string, std::string> facts;  // the server's pg.env
std::string teacherLine;
std::string className;
std::string firstPupil;

std::string field(const std::string& line, const std::string& key) {
  const auto at = line.find(key + "=") + key.size() + 1;
  return line.substr(at, line.find(' ', at) - at);
}

std::string teacherConninfo() {
  return "host=" + facts["SLB_PG_TCP_HOST"] + " port=" + facts["PGPORT"] +
         " user=" + field(teacherLine, "user") + " password='" + field(teacherLine, "password") +
         "' dbname=slb_bench sslmode=disable";
}

void readEnv(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (const auto eq = line.find('='); eq != std::string::npos)
      facts[line.substr(0, eq)] = line.substr(eq + 1);
}

// A year of the class, made on the server in two statements: every pupil's login through
// add-pupil, their papers and answers (× facts of 2–9, each pupil wrong at a rate of their own).
void makeYear() {
  const std::string admin =
      "host=" + facts["PGHOST"] + " port=" + facts["PGPORT"] + " user=" + facts["PGUSER"];
  {
    pqxx::connection c(admin + " dbname=postgres");
    pqxx::nontransaction t(c);
    t.exec("DROP DATABASE IF EXISTS slb_bench");
    t.exec("CREATE DATABASE slb_bench");
  }
  auto c = classroom::connect(admin + " dbname=slb_bench");
  // Roles belong to the whole cluster: a class name of this run's own.
  className = "bench_" + std::to_string(std::time(nullptr));
  classroom::init(*c, className);
  classroom::PublicAddress here;
  here.host = facts["SLB_PG_TCP_HOST"];
  for (int n = 1; n <= kPupils; ++n) {
    const std::string line = classroom::addPupil(*c, className, "学生" + std::to_string(n), here);
    if (n == 1) firstPupil = field(line, "user");
  }
  teacherLine = *classroom::addTeacher(*c, className, className + "_teacher", here);
  const long long nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  pqxx::work t(*c);
  t.exec("SELECT setseed(0.31)");
  t.exec_params(
      "INSERT INTO suanlingbao.papers (class, pupil, paper_uid, date_line, drawn_at, handed_in_at,"
      " question_count, step_count, add_enabled, sub_enabled, mul_enabled, div_enabled,"
      " add_limit, sub_limit, mul_limit, div_limit, allow_negative, mode, score, minutes, seconds)"
      " SELECT $1, p.login, 'b' || i,"
      "  to_char(x.t, 'YYYY\"年\"FMMM\"月\"FMDD\"日\" HH24:MI:SS'), x.t - interval '5 minutes', "
      "x.t, $3, 1,"
      "  false, false, true, false, '10', '10', '10', '10', false, 0, '90', 2, 0"
      " FROM suanlingbao.pupils p, generate_series(1, $4) i,"
      " LATERAL (SELECT timestamptz 'epoch' + $2::bigint * interval '1 millisecond'"
      "   - ($4 - i) * interval '43 hours' - (p.login > '') :: int * interval '0 s' AS t) x"
      " WHERE p.class = $1",
      className, nowMs, kRows, kPapers);
  t.exec_params(
      "INSERT INTO suanlingbao.answers (paper_id, class, pupil, position, question, answer, typed,"
      " right_answer, first_key_ms, last_key_ms)"
      " SELECT pa.id, pa.class, pa.pupil, k, q.a || '×' || q.b || '＝', (q.a * q.b)::text,"
      "  CASE WHEN q.wrong THEN (q.a * q.b + 1)::text ELSE (q.a * q.b)::text END, NOT q.wrong,"
      "  k * 3000 - 800, k * 3000"
      " FROM suanlingbao.papers pa, generate_series(1, $2) k,"
      " LATERAL (SELECT 2 + floor(random() * 8 + k * 0)::int AS a,"
      "   2 + floor(random() * 8 + pa.id * 0)::int AS b,"
      "   random() < 0.04 + (hashtext(pa.pupil) & 15) / 100.0 AS wrong) q"
      " WHERE pa.class = $1",
      className, kRows);
  t.commit();
  pqxx::nontransaction a(*c);
  a.exec("ANALYZE");
  const auto answers = a.exec("SELECT count(*) FROM suanlingbao.answers")[0][0].as<long long>();
  std::printf("a year of a class: %d pupils, %lld answers\n", kPupils, answers);
}

// What the window does: connect with the teacher's login and read the class book.
void BM_ClassBook(benchmark::State& state) {
  for (auto _ : state) {
    auto c = classroom::connect(teacherConninfo());
    auto book = classroom::readClassBook(*c, className, std::chrono::system_clock::now());
    benchmark::DoNotOptimize(book);
  }
}
BENCHMARK(BM_ClassBook)->Unit(benchmark::kMillisecond);

// A click on a pupil: that pupil's year of papers with every answer.
void BM_PupilPapers(benchmark::State& state) {
  for (auto _ : state) {
    auto c = classroom::connect(teacherConninfo());
    auto papers = classroom::pupilPapers(*c, className, firstPupil);
    benchmark::DoNotOptimize(papers);
  }
}
BENCHMARK(BM_PupilPapers)->Unit(benchmark::kMillisecond);

// For the ratio: every answer of the class read into the program, as a book without the server's
// aggregates would have to.
void BM_EveryAnswerRead(benchmark::State& state) {
  for (auto _ : state) {
    auto c = classroom::connect(teacherConninfo());
    std::vector<KeptPaper> all;
    pqxx::read_transaction t(*c);
    const pqxx::result logins =
        t.exec_params("SELECT login FROM suanlingbao.pupils WHERE class = $1", className);
    t.commit();
    for (const pqxx::row& r : logins) {
      auto papers = classroom::pupilPapers(*c, className, r[0].as<std::string>());
      all.insert(all.end(), papers.begin(), papers.end());
    }
    benchmark::DoNotOptimize(all);
  }
}
BENCHMARK(BM_EveryAnswerRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("SLB_PG_ENV");
  const std::string own = std::filesystem::temp_directory_path() / "slb-bench-class-book";
  const std::string script = std::string(SLB_SOURCE_DIR) + "/scripts/pg-test-server";
  if (env == nullptr) {
    if (std::system((script + " start " + own).c_str()) != 0) return 1;
    readEnv(own + "/pg.env");
  } else {
    readEnv(env);
  }
  makeYear();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (env == nullptr) (void)std::system((script + " stop " + own).c_str());
  return 0;
}
