// The mistake book of the answer store beside the log, for a review paper.
#pragma once

#include <filesystem>

#include "paper_session.h"

// Read afresh at each call, as the book stands at this moment. No store yet is an empty book;
// a store that cannot be read is an empty book with the store's reason.
[[nodiscard]] PaperSession::Mistakes storedMistakes(const std::filesystem::path& store);
