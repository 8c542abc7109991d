#include "dictionary/on_threads.h"

#include <algorithm>
#include <cstdlib>

namespace yomiku::dictionary {

unsigned WorkThreads(std::size_t count, std::size_t perThread) {
  static const unsigned cores = [] {
    // More than eight measured no faster on a 15-core machine, and slower
    // while other work kept the machine busy.
    constexpr unsigned kMostThreads = 8;
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    // YOMIKU_THREADS=N caps the threads, for measuring what more cores buy.
    if (const char* cap = std::getenv("YOMIKU_THREADS")) {
      const long value = std::strtol(cap, nullptr, 10);
      if (value >= 1) n = std::min(n, static_cast<unsigned>(value));
    }
    return n;
  }();
  return static_cast<unsigned>(std::clamp<std::size_t>(count / perThread, 1, cores));
}

}  // namespace yomiku::dictionary
