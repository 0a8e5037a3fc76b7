// The answer store's schema and its upgrades, for the store itself and its tests. Nothing else
// includes this: only answer_store.cpp opens the database.
#pragma once

#include <cstdint>
#include <span>

namespace SQLite {
class Database;
}

namespace answer_store_schema {

// Written into the file header so a file of ours is told from any other SQLite file ("SLBA").
inline constexpr std::int32_t kApplicationId = 0x534C4241;

// steps[i] brings a store from version i to version i + 1; step 0 creates it. The version the
// program understands is the number of steps.
[[nodiscard]] std::span<const char* const> steps();

// Runs the steps from the file's user_version up to steps.size() and sets application_id and
// user_version, inside the caller's write transaction, so an upgrade is whole or absent.
void upgrade(SQLite::Database& db, std::span<const char* const> steps);

}  // namespace answer_store_schema
