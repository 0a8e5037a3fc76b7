#include "repeats_notice.h"

#include <cstdint>
#include <exception>
#include <optional>

namespace {
// %1: how many different questions the settings allow; %2: the paper's rows to draw.
const QString kFewQuestions =
    QStringLiteral("这样的设置只能出 %1 道不同的题，这张试卷要出 %2 道，所以有些题会再出一次。");
}  // namespace

QString repeatsNotice(const ExerciseSettings& settings, int freshRows) {
  if (!settings.noRepeats || freshRows <= 0) return {};
  std::optional<std::int64_t> allowed;
  try {
    allowed = differentQuestionCount(settings);
  } catch (const std::exception&) {
    // A bad limit or no operation: the paper's own draw shows the error where it stops.
    return {};
  }
  if (!allowed || *allowed <= 0 || *allowed >= freshRows) return {};
  return kFewQuestions.arg(*allowed).arg(freshRows);
}
