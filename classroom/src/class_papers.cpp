/*
 * Stores one finished paper and its answers on the server in a single transaction, using the
 * pupil's own login. The insert of the paper also decides the outcome: a returned id leads on to
 * the answers, and no row means a second query must tell a repeated paper from a login no longer
 * in the class. Database errors pass through as pqxx exceptions, which the sender sorts by type.
 */
#include "class_papers.h"

#include <pqxx/pqxx>

#include "class_error.h"

namespace classroom {
namespace {

constexpr const char* kNotOnClass = "这个登录已经不在班级里了，试卷没有送出（请问老师）。";

// An absent time travels as an empty string, which NULLIF in the insert turns into NULL before the
// cast to bigint.
std::string optionalMs(const std::optional<std::int64_t>& ms) {
  return ms ? std::to_string(*ms) : std::string();
}

}  // namespace

bool sendPaper(pqxx::connection_base& pupil, const std::string& paperUid, const KeptPaper& paper) {
  pqxx::work t(pupil);
  const ExerciseSettings& s = paper.settings;
  // The class is the login's own, read from its pupil row: a login can name no other.
  const pqxx::result kept = t.exec_params(
      "INSERT INTO suanlingbao.papers (class, pupil, paper_uid, date_line, drawn_at,"
      " handed_in_at, question_count, step_count, add_enabled, sub_enabled, mul_enabled,"
      " div_enabled, add_limit, sub_limit, mul_limit, div_limit, allow_negative, mode, score,"
      " minutes, seconds)"
      " SELECT p.class, p.login, $1, $2,"
      " timestamptz 'epoch' + $3::bigint * interval '1 millisecond',"
      " timestamptz 'epoch' + $4::bigint * interval '1 millisecond',"
      " $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19"
      " FROM suanlingbao.pupils p WHERE p.login = current_user AND p.removed_at IS NULL"
      " ON CONFLICT (pupil, paper_uid) DO NOTHING RETURNING id",
      paperUid, paper.dateLine, paper.drawnAtMs, paper.handedInAtMs, s.questionCount, s.stepCount,
      s.addEnabled, s.subEnabled, s.mulEnabled, s.divEnabled, s.addLimit, s.subLimit, s.mulLimit,
      s.divLimit, s.allowNegative, static_cast<int>(paper.mode), paper.score, paper.minutes,
      paper.seconds);
  if (kept.empty()) {
    // Nothing inserted: either the server has the paper already, or the login is off the class.
    if (t.exec_params("SELECT FROM suanlingbao.papers WHERE pupil = current_user"
                      " AND paper_uid = $1",
                      paperUid)
            .empty()) {
      throw ClassError(kNotOnClass);
    }
    // Leaving without a commit rolls back, but nothing was written. The caller may mark the paper
    // as sent for false as well as for true.
    return false;
  }
  const auto paperId = kept[0][0].as<std::int64_t>();
  // class and pupil are copied from the paper's row, so an answer can't disagree with its paper.
  for (const KeptAnswer& a : paper.answers) {
    t.exec_params(
        "INSERT INTO suanlingbao.answers (paper_id, class, pupil, position, question, form,"
        " answer, typed, right_answer, first_key_ms, last_key_ms)"
        " SELECT $1, class, pupil, $2, $3, $4, $5, $6, $7, NULLIF($8, '')::bigint,"
        " NULLIF($9, '')::bigint FROM suanlingbao.papers WHERE id = $1",
        paperId, a.position, a.question, static_cast<int>(a.form), a.answer, a.typed, a.right,
        optionalMs(a.firstKeyMs), optionalMs(a.lastKeyMs));
  }
  // Paper and answers become visible together. A paper stored without all its answers would count
  // as already there on the next send and stay incomplete.
  t.commit();
  return true;
}

}  // namespace classroom
