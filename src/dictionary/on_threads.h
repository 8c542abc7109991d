// Work split over the machine's cores: how many threads a job is worth, and
// running its shares on them.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace yomiku::dictionary {

// Threads for count items when each thread should have at least perThread of
// them: at least 1, at most one for each core and at most eight.
unsigned WorkThreads(std::size_t count, std::size_t perThread);

// Runs work(t) for t in [0, count) on count threads, the caller's one of them;
// when the system refuses a thread, the caller does that share itself.
template <typename Work>
void OnThreads(unsigned count, const Work& work) {
  std::vector<std::thread> helpers;
  helpers.reserve(count > 0 ? count - 1 : 0);
  std::vector<unsigned> ownShares{0};
  for (unsigned t = 1; t < count; ++t) {
    try {
      helpers.emplace_back([&work, t] { work(t); });
    } catch (const std::system_error&) {
      ownShares.push_back(t);
    }
  }
  for (const unsigned t : ownShares) work(t);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace yomiku::dictionary
