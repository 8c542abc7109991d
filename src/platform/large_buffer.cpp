#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <new>

namespace yomiku::platform {

void AdviseHugePages(char* data, std::size_t size) {
  constexpr std::uintptr_t kHuge = kHugePageBytes;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

std::size_t HugePageBytes(const char* data, std::size_t capacity) {
  constexpr std::uintptr_t kHuge = kHugePageBytes;
  if ((reinterpret_cast<std::uintptr_t>(data) & (kHuge - 1)) != 0) return 0;
  return capacity & ~(kHugePageBytes - 1);
}

void ReleasePages(char* data, std::size_t size) noexcept {
  constexpr std::uintptr_t kPage = 4096;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kPage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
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
  if (size > std::numeric_limits<std::size_t>::max() - kHuge) throw std::bad_alloc();
  const std::size_t whole = (size + kHuge - 1) & ~(kHuge - 1);
  const std::size_t capacity = whole - size <= size / 4 ? whole : size;
  auto* data = static_cast<char*>(::operator new (capacity, std::align_val_t{kHuge}));
  AdviseHugePages(data, capacity);
  return {data, capacity};
}

void FreeLarge(char* data, std::size_t size) noexcept {
  if (size < kHugePageBytes) {
    ::operator delete(data);
  } else {
    ::operator delete (data, std::align_val_t{kHugePageBytes});
  }
}

}  // namespace yomiku::platform
