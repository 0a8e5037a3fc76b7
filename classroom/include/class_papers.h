// A pupil's paper sent to the class, with the pupil's own connection.
#pragma once

#include <string>

#include "kept_answers.h"

namespace pqxx {
class connection_base;
}

namespace classroom {

// Inserts the paper and its answers in one transaction as the connection's own login. `paperUid`
// is made on the child's machine once per paper (a UUID): a paper sent again is kept once. True
// when the server kept it now, false when it had it already. Throws ClassError when the login is
// no longer on a class, and pqxx's errors as they come (a broken connection, a refused insert):
// explain() says them in Chinese. The answers' form is kept, the paper's options beyond the four
// operations' settings are not.
bool sendPaper(pqxx::connection_base& pupil, const std::string& paperUid, const KeptPaper& paper);

}  // namespace classroom
