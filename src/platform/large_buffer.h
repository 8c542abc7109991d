// Memory for a large text about to be written once from start to end (a
// file's bytes, a conversion's result) or a large table about to be filled.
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

// How many bytes from data on lie in the huge pages that AdviseHugePages asks
// for in a block of capacity bytes: none unless the block starts on one.
std::size_t HugePageBytes(const char* data, std::size_t capacity);

// Gives the whole 4 KiB pages within [data, data + size) back to the kernel,
// for a block whose bytes there are read no more but which is not freed yet
// (a text converted in its block to fewer bytes). The bytes there read as
// zero afterwards, and a write there takes fresh pages; a refusal is no
// error.
void ReleasePages(char* data, std::size_t size) noexcept;

// An empty string with room for `capacity` bytes, advised so. Throws
// std::bad_alloc or std::length_error as reserve does.
std::string LargeBuffer(std::size_t capacity);

// A block of at least `size` bytes whose values are unspecified, and how many
// it has. From kHugePageBytes on it is aligned to the huge pages and advised
// for them, and made whole huge pages when that adds at most a third: the
// 4 KiB pages past the last whole huge page cost a fault each (the 0.8 MB
// past the real UTF-8 file's two, 201 faults and 0.4 ms of a fresh read),
// where one more huge page costs one. Throws std::bad_alloc.
struct LargeBlock {
  char* data = nullptr;
  std::size_t capacity = 0;
};
LargeBlock AllocateLarge(std::size_t size);
// Gives back a block of AllocateLarge(size), size as asked for.
void FreeLarge(char* data, std::size_t size) noexcept;

}  // namespace yomiku::platform
