// Memory for a large text about to be written once from start to end (a
// file's bytes, a conversion's result).
#pragma once

#include <cstddef>
#include <string>

namespace yomiku::platform {

// The size of the kernel's huge pages on x86-64.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Fresh memory costs a page fault and a cleared page for every 4 KiB the
// first write touches, which for a large text takes longer than the writing
// itself. Asks the kernel to back the part of the block that whole 2 MiB pages
// cover with such pages (its transparent huge pages, when it gives them only
// on request), one fault for every 512; a refusal is no error.
void AdviseHugePages(char* data, std::size_t size);

// An empty string with room for `capacity` bytes, advised so. Throws
// std::bad_alloc or std::length_error as reserve does.
std::string LargeBuffer(std::size_t capacity);

}  // namespace yomiku::platform
