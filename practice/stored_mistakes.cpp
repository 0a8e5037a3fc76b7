/*
 * Reads an answer store as a mistake book or as plain papers and reduces the outcome to one
 * problem text, which stays empty when the store merely doesn't exist yet. The book comes through
 * the walk kept between calls; the papers are read directly.
 */
#include "stored_mistakes.h"

#include <chrono>

#include "answer_store.h"
#include "stored_mistake_book.h"

StoredMistakes storedMistakes(const std::filesystem::path& store) {
  const StoredBook contents = readStoredMistakes(store, std::chrono::system_clock::now());
  StoredMistakes mistakes;
  mistakes.book = contents.book;
  if (contents.problem != StoreProblem::kNone && contents.problem != StoreProblem::kNoStore)
    mistakes.problem = contents.message;
  return mistakes;
}

StoredPapers storedPapers(const std::filesystem::path& store) {
  StoreContents contents = readAnswerStore(store);
  StoredPapers stored;
  // After a problem, a missing store included, the list stays empty.
  if (contents.problem == StoreProblem::kNone) stored.papers = std::move(contents.papers);
  if (contents.problem != StoreProblem::kNone && contents.problem != StoreProblem::kNoStore)
    stored.problem = contents.message;
  return stored;
}
