/*
 * Reads the stored mistakes for review mode and passes on the reader's message for real problems.
 */
#include "stored_mistakes.h"

#include <chrono>

#include "stored_mistake_book.h"

PaperSession::Mistakes storedMistakes(const std::filesystem::path& store) {
  const StoredBook contents = readStoredMistakes(store, std::chrono::system_clock::now());
  PaperSession::Mistakes mistakes;
  mistakes.book = contents.book;
  // A missing store leaves the problem empty, so "出题" goes by the book's due count.
  if (contents.problem != StoreProblem::kNone && contents.problem != StoreProblem::kNoStore)
    mistakes.problem = contents.message;
  return mistakes;
}
