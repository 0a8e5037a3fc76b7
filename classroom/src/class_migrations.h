// The SQL of classroom/migrations, built into the program (class_migrations.cpp is generated).
#pragma once

#include <span>

namespace classroom {

// migrations()[i] brings the tables from version i to i + 1.
[[nodiscard]] std::span<const char* const> migrations();

}  // namespace classroom
