// The mistake book of an answer store, for a review paper.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kept_answers.h"
#include "mistake_book.h"

// What the mistake book holds when a review paper is drawn; `problem` is a sentence for the
// friendly box when the answers could not be read, the book then being empty.
struct StoredMistakes {
  MistakeBook book;
  std::string problem;
};

// Read afresh at each call, as the book stands at this moment. No store yet is an empty book;
// a store that cannot be read is an empty book with the store's reason.
[[nodiscard]] StoredMistakes storedMistakes(const std::filesystem::path& store);

// Every kept paper of an answer store, for a daily paper; `problem` as above.
struct StoredPapers {
  std::vector<KeptPaper> papers;
  std::string problem;
};
[[nodiscard]] StoredPapers storedPapers(const std::filesystem::path& store);
