#include "platform/on_threads.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace yomiku::platform {

namespace {

using Share = void (*)(const void*, unsigned);
using Clock = std::chrono::steady_clock;

// Every core of a 15-core machine loaded the real dictionary faster than
// eight did (sort 0.8-0.9 ms against 1.2-1.3 ms), and no slower while other
// work kept half or all of its cores busy: a thread that starts late finds
// the shares taken. Eight were faster when the watching threads held their
// cores and started on their creator's.
constexpr unsigned kMostThreads = 16;

unsigned CoreCap() {
  static const unsigned cores = [] {
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    // YOMIKU_THREADS=N caps the threads, for measuring what more cores buy.
    if (const char* cap = std::getenv("YOMIKU_THREADS")) {
      const long value = std::strtol(cap, nullptr, 10);
      if (value >= 1) n = std::min(n, static_cast<unsigned>(value));
    }
    return n;
  }();
  return cores;
}

// How long a waiting thread watches for what it waits for before it sleeps:
// a load runs a dozen jobs within a few milliseconds, and a thread woken from
// its sleep may take a millisecond to come back on a busy machine, as may one
// that gave its core away.
constexpr auto kWatch = std::chrono::milliseconds(1);

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Whether ready() came true within kWatch. Between looks the watcher lets
// any other thread waiting for its core run: the scheduler starts a new
// thread on its creator's core and leaves some of the pool's threads
// sharing one, and a watcher that kept its core for the whole watch held the
// caller or a share off it for a millisecond at every job's end (a fresh
// process's load of the real dictionary took 10.6 ms instead of 8.0).
template <typename Ready>
bool Watch(const Ready& ready) {
  const Clock::time_point start = Clock::now();
  for (;;) {
    for (int k = 0; k < 32; ++k) {
      if (ready()) return true;
      Relax();
    }
    if (Clock::now() - start >= kWatch) return ready();
    std::this_thread::yield();
  }
}

}  // namespace

void AwaitFlag(const std::atomic<bool>& flag) {
  const auto set = [&] { return flag.load(std::memory_order_acquire); };
  if (Watch(set)) return;
  while (!set()) flag.wait(false, std::memory_order_acquire);
}

namespace {

// Set on the pool's threads, and on any thread while it runs a share: work
// that asks for threads from there runs its shares itself.
thread_local bool inShare = false;

// Every share on the caller's thread, in order.
void RunHere(unsigned count, Share share, const void* context) {
  const bool outer = inShare;
  inShare = true;
  std::exception_ptr failure;
  for (unsigned t = 0; t < count; ++t) {
    try {
      share(context, t);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  inShare = outer;
  if (failure) std::rethrow_exception(failure);
}

// Each share but the first on a thread of its own: a job that came while
// another thread's job had the pool.
void RunOnNewThreads(unsigned count, Share share, const void* context) {
  std::vector<std::exception_ptr> failures(count);
  const auto run = [&](unsigned t) {
    try {
      share(context, t);
    } catch (...) {
      failures[t] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(count - 1);
  std::vector<unsigned> ownShares{0};
  for (unsigned t = 1; t < count; ++t) {
    try {
      helpers.emplace_back(run, t);
    } catch (const std::system_error&) {
      ownShares.push_back(t);
    }
  }
  for (const unsigned t : ownShares) run(t);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// Threads started on the first job and kept: each waits on a ticket of its
// own, and a job hands tickets to as many as it has shares for. The shares
// are taken one at a time from one word (the job's number, its count of
// shares, the next share), by the caller as well, so a thread that wakes late
// finds nothing left and a job never waits for a thread that never came.
class Pool {
 public:
  explicit Pool(unsigned workers) : workers_(workers), slots_(new Slot[workers]) {
    for (unsigned w = 0; w < workers; ++w) {
      slots_[w].pool = this;
      slots_[w].index = w;
    }
    if (::sched_getaffinity(0, sizeof cpus_, &cpus_) != 0) CPU_ZERO(&cpus_);
  }

  // False when another thread's job has the pool.
  bool tryRun(unsigned count, Share share, const void* context) {
    if (busy_.exchange(true, std::memory_order_acquire)) return false;
    grow(std::min(count - 1, workers_));
    const std::uint32_t job = ++jobs_;
    share_ = share;
    context_ = context;
    failure_ = nullptr;
    failedShare_ = UINT_MAX;
    done_.store(0, std::memory_order_relaxed);
    claim_.store(std::uint64_t{job} << 32 | std::uint64_t{count} << 16, std::memory_order_release);
    for (unsigned w = 0; w < std::min(count - 1, workers_); ++w) {
      slots_[w].ticket.store(job);
      if (slots_[w].asleep.load()) slots_[w].ticket.notify_one();
    }
    inShare = true;
    help(job);
    inShare = false;
    const auto finished = [&] { return done_.load(std::memory_order_acquire) == count; };
    if (!Watch(finished)) {
      callerAsleep_.store(true);
      for (unsigned done; (done = done_.load()) != count;) done_.wait(done);
      callerAsleep_.store(false, std::memory_order_relaxed);
    }
    const std::exception_ptr failure = std::move(failure_);
    busy_.store(false, std::memory_order_release);
    if (failure) std::rethrow_exception(failure);
    return true;
  }

 private:
  struct alignas(64) Slot {
    std::atomic<std::uint32_t> ticket{0};
    std::atomic<bool> asleep{false};
    Pool* pool = nullptr;
    unsigned index = 0;
    std::atomic<bool> launched{false};
  };

  // Has threads started for `need` helpers. Only as many as a job has had
  // shares for: a process that only reads a file in four shares has three
  // threads, not seven watching for work beside them. The first job starts
  // thread 0, which starts the rest of them in a tree; a later, larger job
  // starts the missing ones itself.
  void grow(unsigned need) {
    if (need <= grown_) return;
    limit_.store(need, std::memory_order_release);
    if (grown_ == 0) {
      start(0);
    } else {
      for (unsigned w = grown_; w < need; ++w) start(w);
    }
    grown_ = need;
  }

  // Starts thread w (below the limit, once), which starts threads 2w + 1 and
  // 2w + 2 before it waits: the caller's first job starts one thread, and the
  // last is up after three starts, not seven.
  //
  // The scheduler puts a new thread on its creator's core when the process
  // is young (it has no load to speak of yet), and there it waits until the
  // creator stops: in a fresh process the threads came up 1.5-2.5 ms late,
  // and seven started at once took 6-9 ms. So a thread starts on any core
  // but its creator's and then takes the process's cores back. A plain POSIX
  // thread also needs no start state from the heap: a std::thread's makes
  // glibc map an arena for the new thread at once.
  void start(unsigned w) {
    if (w >= limit_.load(std::memory_order_acquire)) return;
    if (slots_[w].launched.exchange(true)) return;
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0) return;
    cpu_set_t away = cpus_;
    if (const int here = ::sched_getcpu(); here >= 0 && here < CPU_SETSIZE) CPU_CLR(here, &away);
    if (CPU_COUNT(&away) > 0) ::pthread_attr_setaffinity_np(&attr, sizeof away, &away);
    pthread_t id;
    // When the system refuses the thread, the shares it would have helped
    // with fall to the others.
    if (::pthread_create(&id, &attr, &Pool::begin, &slots_[w]) == 0) ::pthread_detach(id);
    ::pthread_attr_destroy(&attr);
  }

  static void* begin(void* slot) {
    const Slot& mine = *static_cast<Slot*>(slot);
    Pool& pool = *mine.pool;
    if (CPU_COUNT(&pool.cpus_) > 0) {
      ::pthread_setaffinity_np(::pthread_self(), sizeof pool.cpus_, &pool.cpus_);
    }
    pool.start(2 * mine.index + 1);
    pool.start(2 * mine.index + 2);
    pool.work(mine.index);
  }

  [[noreturn]] void work(unsigned w) {
    inShare = true;
    Slot& slot = slots_[w];
    std::uint32_t seen = 0;
    for (;;) {
      std::uint32_t ticket = slot.ticket.load(std::memory_order_acquire);
      if (ticket == seen) {
        const auto handed = [&] {
          ticket = slot.ticket.load(std::memory_order_acquire);
          return ticket != seen;
        };
        if (!Watch(handed)) {
          slot.asleep.store(true);
          while ((ticket = slot.ticket.load()) == seen) slot.ticket.wait(seen);
          slot.asleep.store(false, std::memory_order_relaxed);
        }
      }
      seen = ticket;
      help(ticket);
    }
  }

  // Takes and runs shares of the job until none is left.
  void help(std::uint32_t job) {
    std::uint64_t word = claim_.load(std::memory_order_acquire);
    for (;;) {
      if (static_cast<std::uint32_t>(word >> 32) != job) return;
      const auto count = static_cast<unsigned>(word >> 16 & 0xFFFF);
      const auto next = static_cast<unsigned>(word & 0xFFFF);
      if (next >= count) return;
      if (!claim_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel,
                                        std::memory_order_acquire)) {
        continue;
      }
      try {
        share_(context_, next);
      } catch (...) {
        const std::lock_guard lock(failureMutex_);
        if (next < failedShare_) {
          failedShare_ = next;
          failure_ = std::current_exception();
        }
      }
      if (done_.fetch_add(1) + 1 == count && callerAsleep_.load()) done_.notify_one();
      word = claim_.load(std::memory_order_acquire);
    }
  }

  const unsigned workers_;
  const std::unique_ptr<Slot[]> slots_;
  cpu_set_t cpus_;  // the cores the process may run on
  std::atomic<bool> busy_{false};
  // The job's own, written while busy_ is held and before claim_ hands it out.
  unsigned grown_ = 0;              // helpers asked for so far
  std::atomic<unsigned> limit_{0};  // no thread from this index on is started
  std::uint32_t jobs_ = 0;
  Share share_ = nullptr;
  const void* context_ = nullptr;
  std::mutex failureMutex_;
  std::exception_ptr failure_;
  unsigned failedShare_ = UINT_MAX;

  alignas(64) std::atomic<std::uint64_t> claim_{0};
  alignas(64) std::atomic<unsigned> done_{0};
  std::atomic<bool> callerAsleep_{false};
};

// Never destroyed: its threads may still be watching for a job while the
// program's statics are destroyed. After a fork the child has none of the
// threads, and the callers run every share themselves.
Pool& ThePool() {
  static Pool* const pool = new Pool(CoreCap() - 1);
  return *pool;
}

}  // namespace

unsigned WorkThreads(std::size_t count, std::size_t perThread) {
  return static_cast<unsigned>(std::clamp<std::size_t>(count / perThread, 1, CoreCap()));
}

unsigned WorkShares(std::size_t count, std::size_t perThread, unsigned sharesPerThread) {
  const unsigned threads = WorkThreads(count, perThread);
  return threads > 1 ? threads * sharesPerThread : 1;
}

void RunShares(unsigned count, Share share, const void* context) {
  if (count == 0) return;
  if (count == 1) {
    share(context, 0);
  } else if (inShare || count > 0xFFFF || CoreCap() == 1) {
    RunHere(count, share, context);
  } else if (!ThePool().tryRun(count, share, context)) {
    RunOnNewThreads(count, share, context);
  }
}

}  // namespace yomiku::platform
