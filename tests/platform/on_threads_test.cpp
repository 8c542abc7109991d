// The shares of a job on the threads that wait between jobs: each share runs
// once and is done when the call returns, however jobs follow one another,
// nest, come from several threads at once, throw, or come after a fork.
#include "platform/on_threads.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace yomiku::platform {
namespace {

// Runs a job of count shares and whether each ran exactly once; the counts
// are plain, so that a share still running after the return is a race that
// ThreadSanitizer sees, and a share run twice or never shows here.
bool EachShareOnce(unsigned count) {
  std::vector<unsigned> runs(count, 0);
  OnThreads(count, [&](unsigned t) { ++runs[t]; });
  for (const unsigned r : runs) {
    if (r != 1) return false;
  }
  return true;
}

TEST(OnThreads, RunsEachShareOnceInJobsOfAnySizeBackToBack) {
  // Fewer shares than threads, as many, and more; thousands of jobs in a
  // row, as a load's passes follow one another, with pauses that let the
  // threads fall asleep between some of them.
  for (int round = 0; round < 3000; ++round) {
    const unsigned count = 1 + static_cast<unsigned>(round % 20);
    ASSERT_TRUE(EachShareOnce(count)) << "round " << round << ", " << count << " shares";
    if (round % 500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  OnThreads(0, [](unsigned) { FAIL() << "a job of no shares ran one"; });
}

TEST(OnThreads, JobsWithinSharesAndFromSeveralThreadsAllRun) {
  // A share that asks for threads, and callers on several threads at once:
  // neither may wait for threads that are busy with its own job.
  std::atomic<unsigned> inner{0};
  OnThreads(6, [&](unsigned) { OnThreads(5, [&](unsigned) { ++inner; }); });
  EXPECT_EQ(inner.load(), 30u);

  std::vector<std::thread> callers;
  std::atomic<int> failures{0};
  for (int c = 0; c < 4; ++c) {
    callers.emplace_back([&] {
      for (int round = 0; round < 300; ++round) {
        if (!EachShareOnce(3 + static_cast<unsigned>(round % 7))) ++failures;
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(OnThreads, RethrowsTheFirstSharesFailureOnceAllHaveEnded) {
  for (int round = 0; round < 50; ++round) {
    std::vector<unsigned> runs(9, 0);
    try {
      OnThreads(9, [&](unsigned t) {
        ++runs[t];
        if (t == 3 || t == 7) throw std::runtime_error("share " + std::to_string(t));
      });
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "share 3");
    }
    EXPECT_EQ(runs, std::vector<unsigned>(9, 1));
  }
  // The threads work on after a failure.
  EXPECT_TRUE(EachShareOnce(8));
}

TEST(OnThreads, RunsInAChildAfterAFork) {
  ASSERT_TRUE(EachShareOnce(8));  // the threads are started
  // Fork once they are up and asleep: a thread still starting may hold a
  // lock of the allocator, which the child would then never see released
  // (AddressSanitizer's allocator has no fork handlers, glibc's has).
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child has none of the parent's threads; a job that waited for
    // them would hang until the alarm ends it.
    ::alarm(20);
    bool ok = true;
    for (int round = 0; round < 100; ++round) ok = ok && EachShareOnce(8);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(EachShareOnce(8));
}

}  // namespace
}  // namespace yomiku::platform
