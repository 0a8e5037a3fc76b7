// Reaching the class's server: a connection named the libpq way, and its failures as one Chinese
// sentence.
#pragma once

#include <exception>
#include <memory>
#include <pqxx/pqxx>
#include <string>

#include "class_error.h"

namespace classroom {

// Opens `conninfo` (key=value pairs, a URI, or empty for PG* variables / a service; passwords
// from ~/.pgpass), with sslmode=require added for a server that is not local (withSafeSsl).
[[nodiscard]] std::unique_ptr<pqxx::connection> connect(const std::string& conninfo);

// What failed, in Chinese, with the server's own words after it.
[[nodiscard]] std::string explain(const std::exception& error);

// Runs `work`, turning the server's and the connection's errors into a ClassError.
template <class Work>
auto guarded(Work&& work) {
  try {
    return work();
  } catch (const ClassError&) {
    throw;
  } catch (const pqxx::failure& e) {
    throw ClassError(explain(e));
  }
}

}  // namespace classroom
