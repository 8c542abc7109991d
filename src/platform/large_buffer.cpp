/*
 * Obtains large blocks and steers how the kernel backs them, through madvise on whole aligned
 * pages. LargeBuffer and AllocateLarge advise fresh memory before its first write, while
 * ReleasePages drops pages already used. AllocateLarge and FreeLarge choose plain or aligned
 * operators by the same size threshold.
 */
#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <new>

namespace yomiku::platform {

namespace {

// madvise(advice) on the whole pages of `page` bytes within [data, data +
// size), if there are any; a refusal is no error.
void AdviseWholePages(char* data, std::size_t size, std::uintptr_t page, int advice) {
  // Start rounds up and end down, so bytes of neighbours sharing an edge page stay untouched,
  // which MADV_DONTNEED would zero: 0x2000 bytes at 0x1010 give 0x2000 to 0x3000.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

}  // namespace

void AdviseHugePages(char* data, std::size_t size) {
  AdviseWholePages(data, size, kHugePageBytes, MADV_HUGEPAGE);
}

std::size_t HugePageBytes(const char* data, std::size_t capacity) {
  constexpr std::uintptr_t kHuge = kHugePageBytes;
  if ((reinterpret_cast<std::uintptr_t>(data) & (kHuge - 1)) != 0) return 0;
  return capacity & ~(kHugePageBytes - 1);
}

void ReleasePages(char* data, std::size_t size) noexcept {
  AdviseWholePages(data, size, 4096, MADV_DONTNEED);
}

std::string LargeBuffer(std::size_t capacity) {
  std::string buffer;
  buffer.reserve(capacity);
  AdviseHugePages(buffer.data(), buffer.capacity());
  return buffer;
}

LargeBlock AllocateLarge(std::size_t size) {
  constexpr std::size_t kHuge = kHugePageBytes;
  if (size < kHuge) return {static_cast<char*>(::operator new(size)), size};
  // Keeps the rounding below from wrapping to a tiny size.
  if (size > std::numeric_limits<std::size_t>::max() - kHuge) throw std::bad_alloc();
  const std::size_t whole = (size + kHuge - 1) & ~(kHuge - 1);
  // 5 MiB becomes 6; 2.5 MiB stays, since 1.5 more exceeds a third.
  const std::size_t capacity = whole - size <= size / 3 ? whole : size;
  auto* data = static_cast<char*>(::operator new (capacity, std::align_val_t{kHuge}));
  AdviseHugePages(data, capacity);
  return {data, capacity};
}

void FreeLarge(char* data, std::size_t size) noexcept {
  // Aligned new requires the matching aligned delete.
  if (size < kHugePageBytes) {
    ::operator delete(data);
  } else {
    ::operator delete (data, std::align_val_t{kHugePageBytes});
  }
}

}  // namespace yomiku::platform
