// Work split over the machine's cores: how many threads a job is worth, and
// running its shares on them.
#pragma once

#include <atomic>
#include <cstddef>

namespace yomiku::platform {

// Threads for count items when each thread should have at least perThread of
// them: at least 1, at most one for each core and at most sixteen.
unsigned WorkThreads(std::size_t count, std::size_t perThread);

// Shares to cut count items into for WorkThreads(count, perThread) threads:
// sharesPerThread for each when there are several, so that a thread that
// comes late, or a core that other work holds, leaves smaller shares for the
// others to take; 1 when one thread does it all.
unsigned WorkShares(std::size_t count, std::size_t perThread, unsigned sharesPerThread);

// Returns once flag is true, watching it for as long as the threads watch
// for their next job before it sleeps on it: whoever sets it calls
// flag.notify_all() after. For a share that waits for a share that some
// thread has already begun, never for one that may not have begun: the
// shares may all run on one thread, in their order.
void AwaitFlag(const std::atomic<bool>& flag);

// Runs share(context, t) for t in [0, count): see OnThreads.
void RunShares(unsigned count, void (*share)(const void* context, unsigned t), const void* context);

// Runs work(t) for t in [0, count), the caller's thread among those that run
// them, and returns once all have ended. The threads are started on the first
// job and wait between jobs: starting threads costs a short job more than it
// saves. No share may wait for another, since the caller may run them all
// itself (when work itself asks for threads, or when the threads are slow to
// come). A job that comes while another thread's job has the threads gets
// threads of its own. Of the shares that throw, the first share's exception is
// rethrown once every share has ended.
template <typename Work>
void OnThreads(unsigned count, const Work& work) {
  RunShares(
      count, [](const void* context, unsigned t) { (*static_cast<const Work*>(context))(t); },
      &work);
}

}  // namespace yomiku::platform
