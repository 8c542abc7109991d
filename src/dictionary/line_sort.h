// Sorting the lines of an arena into reading order by their places in it,
// on as many of the machine's cores as the list is large enough to use.
#pragma once

#include <cstdint>
#include <vector>

namespace yomiku::dictionary {

struct LineSpan {
  std::uint32_t offset;
  std::uint32_t size;
};

// Reorders spans so that the lines they point at in arena stand in reading
// order (CompareLines), on threads threads, the caller's included; 0 means
// as many as the list is large enough to keep busy, at most one for each
// core. Lines that compare equal are identical, so the result is the one and
// only order, whatever the threads. A list of a few long sorted runs (a file
// saved in groups of one reading length) is merged from its runs; any other
// is put into buckets by its first two bytes and each bucket sorted.
void SortLineSpans(const char* arena, std::vector<LineSpan>& spans, unsigned threads = 0);

}  // namespace yomiku::dictionary
