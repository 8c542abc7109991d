#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace yomiku::platform {

void AdviseHugePages(char* data, std::size_t size) {
  constexpr std::uintptr_t kHuge = kHugePageBytes;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

std::string LargeBuffer(std::size_t capacity) {
  std::string buffer;
  buffer.reserve(capacity);
  AdviseHugePages(buffer.data(), buffer.capacity());
  return buffer;
}

}  // namespace yomiku::platform
