// The 友情提示 before a paper without repeats that its settings cannot fill with different
// questions: the paper keeps its count, every different question comes once, then some again.
#pragma once

#include <QString>

#include "generator.h"

// The note for a paper that needs freshRows questions drawn from these settings, or an empty
// text when it needs no repeats, repeats are allowed anyway, or the number is not known (several
// steps). A setting that cannot be drawn at all says nothing here: the draw tells why.
[[nodiscard]] QString repeatsNotice(const ExerciseSettings& settings, int freshRows);
