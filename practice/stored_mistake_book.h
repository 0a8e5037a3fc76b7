// The mistake book of an answer store for the review's 出题, kept between presses: the store is
// walked once, and each later read adds only the papers kept since (the store's ids only grow),
// so a press answers at once on years of papers. The store is walked afresh when the file at the
// path is another one or holds other papers than those walked.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "answer_store.h"
#include "mistake_book.h"

struct StoredBook {
  MistakeBook book;  // as buildMistakeBook gives it from every paper of the store
  StoreProblem problem = StoreProblem::kNone;
  std::string message;  // the store's reason when it could not be read
};

// Safe from any thread; one walk per store file for the whole program.
[[nodiscard]] StoredBook readStoredMistakes(const std::filesystem::path& store,
                                            std::chrono::system_clock::time_point now);

// Walks the store on a thread of its own, so that the first 出题 finds the book made.
void prepareStoredMistakes(const std::filesystem::path& store);
