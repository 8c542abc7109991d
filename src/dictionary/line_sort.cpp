#include "dictionary/line_sort.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <utility>

#include "dictionary/on_threads.h"
#include "dictionary/reading_order.h"

namespace yomiku::dictionary {

namespace {

// Buckets of the first pass: the line's first two bytes, which is its first
// character when that is a Shift_JIS kana or kanji.
constexpr std::size_t kBuckets = 1 << 16;
// Lines for each thread of the counting pass, whose every thread has a table
// of bucket counts (256 KiB) that must not weigh more than its share of the
// list, and of the other passes, where a thread must save more than it costs
// to start.
constexpr std::size_t kLinesPerCountingThread = 1 << 17;
constexpr std::size_t kLinesPerThread = 1 << 13;
// Below this many lines one sort of the whole list is quicker than the
// counting pass.
constexpr std::size_t kLinesForCounting = 1 << 12;

// The line's first eight bytes, big-endian and padded with zeros: whenever two
// lines differ there, this orders them as CompareLines does (a shorter line's
// padding sorts before any byte the longer one has there, as a prefix does).
// The same of the bytes from depth on.
std::uint64_t Prefix(const char* arena, LineSpan s, std::uint32_t depth = 0) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(arena + s.offset) + depth;
  const std::uint32_t size = s.size > depth ? s.size - depth : 0;
  if (size >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return __builtin_bswap64(word);
  }
  std::uint64_t key = 0;
  for (std::uint32_t k = 0; k < size; ++k) key |= std::uint64_t{bytes[k]} << (56 - 8 * k);
  return key;
}

// A line's prefix and its index in spans, twelve bytes, so that the table
// beside the list costs about half the text's size.
struct Keyed {
  std::uint32_t high;
  std::uint32_t low;
  std::uint32_t index;

  std::uint64_t key() const { return std::uint64_t{high} << 32 | low; }
  void setKey(std::uint64_t key) {
    high = static_cast<std::uint32_t>(key >> 32);
    low = static_cast<std::uint32_t>(key);
  }
};

// Levels of eight bytes that SortGroup reads from the arena before it
// compares whole lines; bounds its recursion on long lines that agree far.
constexpr int kKeyLevels = 4;

// Sorts [begin, end), whose keys hold the bytes from depth on of their lines
// and whose lines agree before depth. Lines whose keys agree are sorted by
// their next eight bytes, read from the arena once each, instead of by
// comparisons that would each read two lines there.
void SortGroup(const char* arena, const std::vector<LineSpan>& spans, Keyed* begin, Keyed* end,
               std::uint32_t depth, int level) {
  std::sort(begin, end, [](const Keyed& a, const Keyed& b) { return a.key() < b.key(); });
  for (Keyed* run = begin; run < end;) {
    Keyed* next = run + 1;
    while (next < end && next->key() == run->key()) ++next;
    if (next - run > 1) {
      // A line that ends within these eight bytes has its zero padding in the
      // key, where the others may have NULs: only whole lines tell them apart.
      const bool allLonger =
          std::all_of(run, next, [&](const Keyed& k) { return spans[k.index].size > depth + 8; });
      if (allLonger && level + 1 < kKeyLevels) {
        for (Keyed* k = run; k < next; ++k) k->setKey(Prefix(arena, spans[k->index], depth + 8));
        SortGroup(arena, spans, run, next, depth + 8, level + 1);
      } else {
        std::sort(run, next, [&](const Keyed& a, const Keyed& b) {
          const LineSpan x = spans[a.index];
          const LineSpan y = spans[b.index];
          return CompareLines({arena + x.offset, x.size}, {arena + y.offset, y.size}) < 0;
        });
      }
    }
    run = next;
  }
}

}  // namespace

void SortLineSpans(const char* arena, std::vector<LineSpan>& spans, unsigned threads) {
  const std::size_t n = spans.size();
  if (n < 2) return;
  // Threads for the counting pass and for the rest.
  unsigned counters = threads;
  if (threads == 0) {
    counters = WorkThreads(n, kLinesPerCountingThread);
    threads = WorkThreads(n, kLinesPerThread);
  }
  const auto share = [n](unsigned t, unsigned of) {
    return std::pair{n * t / of, n * (t + 1) / of};
  };

  std::vector<Keyed> keyed(n);
  if (n < kLinesForCounting) {
    // The counting pass walks a table of 65,536 buckets, which costs more
    // than sorting a short list outright.
    threads = 1;
    for (std::size_t i = 0; i < n; ++i) {
      keyed[i].setKey(Prefix(arena, spans[i]));
      keyed[i].index = static_cast<std::uint32_t>(i);
    }
    SortGroup(arena, spans, keyed.data(), keyed.data() + n, 0, 0);
  } else {
    // Counting sort on the first two bytes: each thread counts its share of the
    // lines, then puts them at the places its counts give.
    {
      std::vector<std::uint32_t> counts(std::size_t{counters} * kBuckets);
      OnThreads(counters, [&](unsigned t) {
        std::uint32_t* count = counts.data() + std::size_t{t} * kBuckets;
        const auto [begin, end] = share(t, counters);
        for (std::size_t i = begin; i < end; ++i) ++count[Prefix(arena, spans[i]) >> 48];
      });
      std::uint32_t place = 0;
      for (std::size_t b = 0; b < kBuckets; ++b) {
        for (unsigned t = 0; t < counters; ++t) {
          place += std::exchange(counts[t * kBuckets + b], place);
        }
      }
      OnThreads(counters, [&](unsigned t) {
        std::uint32_t* next = counts.data() + std::size_t{t} * kBuckets;
        const auto [begin, end] = share(t, counters);
        for (std::size_t i = begin; i < end; ++i) {
          const std::uint64_t key = Prefix(arena, spans[i]);
          keyed[next[key >> 48]++] = {static_cast<std::uint32_t>(key >> 32),
                                      static_cast<std::uint32_t>(key),
                                      static_cast<std::uint32_t>(i)};
        }
      });
    }

    // Each run of one first two bytes is sorted on its own, the largest first
    // so that no thread is left with a big one at the end.
    struct Run {
      std::size_t begin, end;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < n;) {
      const std::uint32_t bucket = keyed[i].high >> 16;
      std::size_t j = i + 1;
      while (j < n && keyed[j].high >> 16 == bucket) ++j;
      if (j - i > 1) runs.push_back({i, j});
      i = j;
    }
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.end - a.begin > b.end - b.begin; });
    std::atomic<std::size_t> nextRun{0};
    OnThreads(threads, [&](unsigned) {
      for (std::size_t r; (r = nextRun.fetch_add(1)) < runs.size();) {
        SortGroup(arena, spans, keyed.data() + runs[r].begin, keyed.data() + runs[r].end, 0, 0);
      }
    });
  }

  // Back into spans without a second table: each entry first takes its
  // line's span in place of its prefix, then the spans are copied over.
  OnThreads(threads, [&](unsigned t) {
    const auto [begin, end] = share(t, threads);
    for (std::size_t i = begin; i < end; ++i) {
      const LineSpan s = spans[keyed[i].index];
      keyed[i].high = s.offset;
      keyed[i].low = s.size;
    }
  });
  OnThreads(threads, [&](unsigned t) {
    const auto [begin, end] = share(t, threads);
    for (std::size_t i = begin; i < end; ++i) spans[i] = {keyed[i].high, keyed[i].low};
  });
}

}  // namespace yomiku::dictionary
