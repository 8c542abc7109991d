// Sorting the lines of an arena into reading order by their places in it,
// on as many of the machine's cores as the list is large enough to use.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace yomiku::dictionary {

struct LineSpan {
  std::uint32_t offset;
  std::uint32_t size;
};

// Leaves the elements that a table is made or grown with as they come (a
// LineSpan has no value then): a table of lines is filled right after it is
// made, on several threads, and zeroing it first would write it twice, on one.
template <typename T>
struct FillLaterAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = FillLaterAllocator<U>;
  };
  FillLaterAllocator() = default;
  template <typename U>
  FillLaterAllocator(const FillLaterAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

using SpanTable = std::vector<LineSpan, FillLaterAllocator<LineSpan>>;

// Reorders spans so that the lines they point at in arena stand in reading
// order (CompareLines), on threads threads, the caller's included; 0 means
// as many as the list is large enough to keep busy, at most one for each
// core. Lines that compare equal are identical, so the result is the one and
// only order, whatever the threads. A list of a few long sorted runs (a file
// saved in groups of one reading length) is merged from its runs; any other
// is put into buckets by its first two bytes and each bucket sorted.
void SortLineSpans(const char* arena, SpanTable& spans, unsigned threads = 0);

}  // namespace yomiku::dictionary
