#include "stored_mistakes.h"

#include <chrono>

#include "answer_store.h"

StoredMistakes storedMistakes(const std::filesystem::path& store) {
  const StoreContents contents = readAnswerStore(store);
  StoredMistakes mistakes;
  mistakes.book = buildMistakeBook(contents.papers, std::chrono::system_clock::now());
  if (contents.problem != StoreProblem::kNone && contents.problem != StoreProblem::kNoStore)
    mistakes.problem = contents.message;
  return mistakes;
}
