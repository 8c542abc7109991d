// Sorting the lines of an arena into reading order by their places in it,
// on as many of the machine's cores as the list is large enough to use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/large_buffer.h"

namespace yomiku::dictionary {

struct LineSpan {
  std::uint32_t offset;
  std::uint32_t size;
};

// Leaves the elements that a table is made or grown with as they come (a
// LineSpan has no value then): a table of lines is filled right after it is
// made, on several threads, and zeroing it first would write it twice, on one.
// A large table is placed in huge pages (platform::AllocateLarge): the ten-fold
// dictionary's table of 13 MB took 3,190 page faults in 4 KiB pages, each
// costing more than writing the page.
template <typename T>
struct FillLaterAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = FillLaterAllocator<U>;
  };
  FillLaterAllocator() = default;
  template <typename U>
  FillLaterAllocator(const FillLaterAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return reinterpret_cast<T*>(platform::AllocateLarge(n * sizeof(T)).data);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    platform::FreeLarge(reinterpret_cast<char*>(p), n * sizeof(T));
  }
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

// Whether next meets line, as the check after a sort has something to do
// there: line is blank, or next begins with line's reading (the bytes before
// its first TAB, or all of it) and ends right after it or goes on with a byte
// of TAB or below.
bool LinesMeet(std::string_view line, std::string_view next);

// Reorders spans so that the lines they point at in arena stand in reading
// order (CompareLines), on threads threads, the caller's included; 0 means
// as many as the list is large enough to keep busy, at most one for each
// core. Lines that compare equal are identical, so the result is the one and
// only order, whatever the threads. A list of a few long sorted runs (a file
// saved in groups of one reading length) is merged from its runs; any other
// is put into buckets by its first two bytes and each bucket sorted. Every
// span lies in arena.
//
// When firstMeet is given, it is set to the first index of the sorted list
// whose line meets the one before it (LinesMeet), or to the list's size: the
// merge sees each line beside the one before as it writes it, so the check
// need not walk the sorted lines again all over the text.
void SortLineSpans(std::string_view arena, SpanTable& spans, unsigned threads = 0,
                   std::size_t* firstMeet = nullptr);

// The first index of spans whose line meets the one before it (LinesMeet), or
// spans' size, on threads threads (0: as many as the list keeps busy). A
// sort's firstMeet without the sort, for a list already in order.
std::size_t FirstMeet(std::string_view arena, const SpanTable& spans, unsigned threads = 0);

}  // namespace yomiku::dictionary
