// Prints questions drawn by the real generator, one per line: questionText<TAB>answerText.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "fingerprint.h"
#include "generator.h"

namespace {

// Turns the command line into one ExerciseSettings and a count, then draws that many questions
// from a clock-seeded source onto standard output. The flags are read to the end before the first
// draw, so a bad one leaves no half-printed list. The fingerprint mode branches off before that
// loop and shares none of its settings. The exit status is 2 for a bad command line, 1 when a draw
// throws, and 0 otherwise.
constexpr const char* kUsage =
    "usage: sample-questions [--count N] [--steps 1|2|3] [--ops asmd] [--add TEXT] [--sub TEXT]\n"
    "                        [--mul TEXT] [--div TEXT] [--negative] [--answer-within]\n"
    "                        [--carry any|yes|no] [--borrow any|yes|no] [--no-repeats]\n"
    "                        [--within-table] [--forms LIST] [--compare-question]\n"
    "       sample-questions --fingerprint [--every-question]\n"
    "  --ops: any of a (＋) s (－) m (×) d (÷), default as; limits default 100; count 40\n"
    "  --answer-within: every ＋ and － step stays within its limit (得数也在范围内)\n"
    "  --carry, --borrow: a column of some ＋ (－) step carries (borrows): yes, no, or any\n"
    "  --no-repeats: no question text twice among the count (不出重复题)\n"
    "  --within-table: every × and ÷ step of several steps within its limit (乘除在口诀表内)\n"
    "  --forms: any of result,blank,compare,remainder,brackets, mixed evenly (default result)\n"
    "  --compare-question: the right side of 比大小 a second question\n"
    "  --fingerprint: a hash of 100,000 questions from fixed seeds over many settings\n";

// Returns the exit status so that main can report and leave in one statement. Writing to standard
// error keeps the message out of a redirected question list.
int usage(const std::string& problem) {
  std::cerr << "sample-questions: " << problem << "\n" << kUsage;
  return 2;
}

// The match is exact: an empty text or "Yes" gives nullopt, which main turns into a usage error.
std::optional<ColumnRule> columnRuleOf(const std::string& text) {
  if (text == "any") return ColumnRule::kAny;
  if (text == "yes") return ColumnRule::kYes;
  if (text == "no") return ColumnRule::kNo;
  return std::nullopt;
}

// Each form named gets one share; the others none.
bool formsOf(const std::string& list, FormShares& shares) {
  int weights[kQuestionForms] = {};
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::optional<QuestionForm> form = formOfKey(rest.substr(0, comma));
    if (!form) return false;
    // Set, not added up, so "blank,blank,result" still weighs blank and result 1 each.
    weights[static_cast<int>(*form)] = 1;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  // The indexes rest on the numeric values of QuestionForm; reordering that enum would hand the
  // shares to the wrong forms without a compile error.
  shares.result = weights[0];
  shares.blank = weights[1];
  shares.compare = weights[2];
  shares.remainder = weights[3];
  shares.brackets = weights[4];
  // An empty list never enters the loop and is refused here, after the shares were set to zero; an
  // unknown name returns earlier and leaves them untouched.
  return !list.empty();
}

}  // namespace

int main(int argc, char** argv) {
  ExerciseSettings settings;
  // Addition and subtraction keep the values ExerciseSettings starts with, unless --ops replaces
  // all four.
  settings.mulEnabled = settings.divEnabled = false;
  int count = 40;
  // Recognised only as the first argument; further along, the loop below rejects it as an unknown
  // flag.
  if (argc >= 2 && std::string_view(argv[1]) == "--fingerprint") {
    if (argc == 2) return printFingerprint(false);
    if (argc == 3 && std::string_view(argv[2]) == "--every-question") return printFingerprint(true);
    return usage("--fingerprint takes only --every-question");
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--negative") {
      settings.allowNegative = true;
      continue;
    }
    if (flag == "--answer-within") {
      settings.answerWithin = true;
      continue;
    }
    if (flag == "--no-repeats") {
      settings.noRepeats = true;
      continue;
    }
    if (flag == "--within-table") {
      settings.withinTable = true;
      continue;
    }
    if (flag == "--compare-question") {
      settings.forms.compareWithQuestion = true;
      continue;
    }
    if (flag == "--help" || flag == "-h") {
      std::cout << kUsage;
      return 0;
    }
    constexpr std::string_view kValueFlags[] = {"--count",  "--steps", "--ops", "--add",
                                                "--sub",    "--mul",   "--div", "--carry",
                                                "--borrow", "--forms"};
    if (std::find(std::begin(kValueFlags), std::end(kValueFlags), flag) == std::end(kValueFlags)) {
      return usage("unknown flag " + std::string(flag));
    }
    if (i + 1 >= argc) return usage("missing value after " + std::string(flag));
    // Takes the next argument whatever it looks like, so "--add --negative" makes "--negative" the
    // limit's text and leaves allowNegative alone.
    const std::string value = argv[++i];
    if (flag == "--count") {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      // The end pointer catches trailing text such as "12x". Empty text needs its own test, since
      // there the end already points at the terminator. The range test comes before the narrowing
      // to int, and an overflowing number is clamped by strtol to a value outside it. Zero passes
      // and prints nothing.
      if (value.empty() || *end != '\0' || n < 0 || n > 100000000) {
        return usage("bad count " + value);
      }
      count = static_cast<int>(n);
    } else if (flag == "--steps") {
      if (value != "1" && value != "2" && value != "3") return usage("steps must be 1, 2 or 3");
      settings.stepCount = value[0] - '0';
    } else if (flag == "--ops") {
      if (value.find_first_not_of("asmd") != std::string::npos) {
        return usage("ops takes only the letters a s m d");
      }
      // The letters replace the whole selection in any order: "ms" turns on subtraction and
      // multiplication and turns off the other two.
      settings.addEnabled = value.find('a') != std::string::npos;
      settings.subEnabled = value.find('s') != std::string::npos;
      settings.mulEnabled = value.find('m') != std::string::npos;
      settings.divEnabled = value.find('d') != std::string::npos;
    } else if (flag == "--carry" || flag == "--borrow") {
      const auto rule = columnRuleOf(value);
      if (!rule) return usage(std::string(flag) + " takes any, yes or no");
      (flag == "--carry" ? settings.carry : settings.borrow) = *rule;
    } else if (flag == "--forms") {
      if (!formsOf(value, settings.forms)) {
        return usage("forms takes result, blank, compare, remainder, brackets, joined by commas");
      }
    } else if (flag == "--add") {
      settings.addLimit = value;
    } else if (flag == "--sub") {
      settings.subLimit = value;
    } else if (flag == "--mul") {
      settings.mulLimit = value;
    } else {
      // Reached for --div only because kValueFlags let nothing else through; a flag added there
      // without its own branch would overwrite this limit.
      settings.divLimit = value;
    }
  }

  RandomSource& random = clockSeededSource();
  // Has to be set before PaperDraw is built from the settings.
  settings.questionCount = count;
  PaperDraw paper(settings);
  for (int n = 0; n < count; ++n) {
    try {
      const Question q = paper.next(random);
      std::cout << q.questionText << '\t' << q.answerText << '\n';
    } catch (const std::exception& e) {
      // Like the paper command: what was drawn stays, the failure ends the run.
      std::cout.flush();
      std::cerr << e.what() << '\n';
      // Fewer lines than asked for may already be out, so a caller has to look at the exit status.
      return 1;
    }
  }
  return 0;
}
