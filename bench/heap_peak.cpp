/*
 * Replaces the global operator new and delete with malloc and free, keeping a running total of the
 * bytes held and a high-water mark of it. A reset stores the current total as the base that the
 * result is measured from.
 */
#include "heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> base{0};

void* Counted(void* p) {
  // fetch_add returns the total before this block, hence the second addition. The usable size is
  // counted, not the requested one, because Give can ask for it again.
  const std::size_t now = held.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  std::size_t top = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads top, so the loop ends once another thread has set a peak at least as
  // high.
  while (now > top && !peak.compare_exchange_weak(top, now)) {
  }
  return p;
}

void* Take(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return Counted(p);
}

// The blocks of the read and the arena (platform::TextBuffer) are aligned to
// the kernel's huge pages.
void* TakeAligned(std::size_t size, std::align_val_t align) {
  void* p = nullptr;
  if (::posix_memalign(&p, static_cast<std::size_t>(align), size == 0 ? 1 : size) != 0) {
    throw std::bad_alloc();
  }
  return Counted(p);
}

void Give(void* p) {
  if (p == nullptr) return;
  // The size must be read before free gives the block up.
  held.fetch_sub(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  return Take(size);
}
void* operator new[](std::size_t size) {
  return Take(size);
}
void operator delete(void* p) noexcept {
  Give(p);
}
void operator delete[](void* p) noexcept {
  Give(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Give(p);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return TakeAligned(size, align);
}
void operator delete(void* p, std::align_val_t) noexcept {
  Give(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  Give(p);
}

namespace yomiku::bench {

void ResetHeapPeak() {
  base = held.load();
  peak = base.load();
}

std::size_t HeapPeakSinceReset() {
  return peak.load() - base.load();
}

}  // namespace yomiku::bench
