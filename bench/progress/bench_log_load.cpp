// Loading a large exercise log, against the least any reader must do: decode the same file from
// GBK with iconv and split it into lines. Prints both times, their ratio and the reader's memory.
//   bench_log_load [PAPERS]    default 100000 papers of 40 questions (some 60 MB)
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "log_reader.h"
#include "sample_log.h"

namespace {

constexpr int kRounds = 5;
constexpr std::size_t kChunk = 1 << 20;

// Decode with iconv in the reader's pieces and split the text into lines: nothing else.
std::size_t decodeAndSplit(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  iconv_t cd = iconv_open("UTF-8", "GBK");
  std::vector<char> raw(kChunk);
  std::string text(3 * kChunk + 16, '\0');
  std::size_t lines = 0;
  std::size_t kept = 0;
  for (;;) {
    const std::size_t n = std::fread(raw.data() + kept, 1, kChunk - kept, f);
    if (n == 0) break;
    char* in = raw.data();
    size_t inLeft = kept + n;
    char* o = text.data();
    size_t outLeft = text.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    std::memmove(raw.data(), in, inLeft);
    kept = inLeft;
    std::vector<std::string_view> split;
    const char* p = text.data();
    const char* end = o;
    while (const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      split.emplace_back(p, static_cast<const char*>(nl) - p);
      p = static_cast<const char*>(nl) + 1;
    }
    lines += split.size();
  }
  iconv_close(cd);
  std::fclose(f);
  return lines;
}

long statusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  return -1;
}

template <typename F>
double medianSeconds(F&& work) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[kRounds / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int papers = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string path = "/tmp/slb-bench-log-" + std::to_string(getpid()) + ".txt";
  sample_log::makeLog(path, papers);
  std::ifstream size(path, std::ios::binary | std::ios::ate);
  const double megabytes = static_cast<double>(size.tellg()) / 1e6;

  // Memory first, in a process that has not yet read the file: the peak while reading, less
  // what the process held before.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = statusKb("VmRSS:");
  std::size_t found = 0;
  {
    const LogContents log = readExerciseLog(path);
    found = log.papers.size();
  }
  const long peak = statusKb("VmHWM:");

  std::size_t lines = 0;
  const double baseline = medianSeconds([&] { lines = decodeAndSplit(path); });
  const double reader = medianSeconds([&] { found = readExerciseLog(path).papers.size(); });
  if (!std::getenv("SLB_KEEP_LOG"))
    std::remove(path.c_str());
  else
    std::printf("kept %s\n", path.c_str());

  std::printf("log: %d papers, %zu lines, %.1f MB (read back: %zu papers)\n", papers, lines,
              megabytes, found);
  std::printf("iconv decode + line split: %.3f s\n", baseline);
  std::printf("readExerciseLog:           %.3f s   ratio %.2fx (target <= 3x, and <= 1 s)\n",
              reader, reader / baseline);
  std::printf("reader peak memory: %.1f MB = %.2fx the file (target <= 2x)\n",
              static_cast<double>(peak - before) / 1024, (peak - before) / 1024.0 / megabytes);
  return found == static_cast<std::size_t>(papers) ? 0 : 1;
}
