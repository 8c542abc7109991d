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

// The first sixteen bytes of a line, big-endian and padded with zeros, as
// Prefix gives them at depths 0 and 8; two loads where the arena holds
// sixteen bytes from the line's start on, past its end or not.
struct Key16 {
  std::uint64_t high, low;
};

// The first bytes (at most 8) of a word that a key keeps: the rest is padding.
std::uint64_t KeptBytes(std::uint32_t bytes) {
  return bytes >= 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> (8 * bytes));
}

// Inlined: a call for each line taken costs the merge a tenth of its time.
[[gnu::always_inline]] inline Key16 KeyOf(std::string_view arena, LineSpan s) {
  if (std::size_t{s.offset} + 16 <= arena.size()) [[likely]] {
    std::uint64_t high, low;
    std::memcpy(&high, arena.data() + s.offset, 8);
    std::memcpy(&low, arena.data() + s.offset + 8, 8);
    high = __builtin_bswap64(high) & KeptBytes(s.size);
    low = __builtin_bswap64(low) & KeptBytes(s.size > 8 ? s.size - 8 : 0);
    return {high, low};
  }
  return {Prefix(arena.data(), s), Prefix(arena.data(), s, 8)};
}

// A key as one number that orders as the key does.
__extension__ typedef unsigned __int128 U128;
U128 Wide(Key16 k) {
  return U128{k.high} << 64 | k.low;
}

// 0x80 in each byte of v that is zero, and nothing else (the carries of a
// plain subtraction would mark bytes before a zero one).
std::uint64_t ZeroBytes(std::uint64_t v) {
  constexpr std::uint64_t kLow7 = 0x7F7F'7F7F'7F7F'7F7Full;
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// The first byte (from 0) of a big-endian word marked by flags, 8 when none.
std::uint32_t FirstMarked(std::uint64_t flags) {
  return flags != 0 ? static_cast<std::uint32_t>(__builtin_clzll(flags)) / 8 : 8;
}

enum class Meet { Apart, Meets, Unknown };

// LinesMeet told by the keys of the two lines (their first Bytes bytes, 8 or
// 16) and their sizes, or Unknown when the line's reading runs past the keys
// and the keys agree.
template <std::uint32_t Bytes>
Meet MeetByKeys(Key16 line, std::uint32_t lineSize, Key16 next, std::uint32_t nextSize) {
  if (lineSize == 0) return Meet::Meets;
  constexpr std::uint64_t kTabs = 0x0909'0909'0909'0909ull;
  // The reading's bytes within the keys: up to the first TAB, the line's
  // end or the keys' end. Padding is zero, never a TAB.
  std::uint32_t reading = FirstMarked(ZeroBytes(line.high ^ kTabs));
  if (Bytes == 16 && reading == 8) reading += FirstMarked(ZeroBytes(line.low ^ kTabs));
  reading = std::min(reading, lineSize);
  // The first byte where the keys differ, Bytes when none.
  std::uint32_t differ = FirstMarked(line.high ^ next.high);
  if (Bytes == 16 && differ == 8) differ += FirstMarked(line.low ^ next.low);
  // The line's bytes there are its own; next's may be padding, which only
  // means that next is shorter than the reading.
  if (differ < reading) return Meet::Apart;
  if (reading >= Bytes) return Meet::Unknown;
  // The keys agree on the whole reading, and next's bytes there are its own
  // unless it is shorter (its padding meeting NULs of the line).
  if (nextSize < reading) return Meet::Apart;
  if (nextSize == reading) return Meet::Meets;
  const std::uint64_t word = reading < 8 ? next.high : next.low;
  const auto after = static_cast<std::uint8_t>(word >> (56 - 8 * (reading % 8)));
  return after <= '\t' ? Meet::Meets : Meet::Apart;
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
void SortGroup(const char* arena, const SpanTable& spans, Keyed* begin, Keyed* end,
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

// A list whose ascending runs hold this many lines on average is merged from
// them: a file saved in groups of one reading length (as the editor and
// Debian's migemo-dict save it) is a few dozen sorted runs, which a merge
// puts together in a few comparisons a line.
constexpr std::size_t kLinesPerRun = 64;
// Lines for each part of the merge, and parts for each thread, so that a
// thread whose part came out large is not the last one running.
constexpr std::size_t kLinesPerMergePart = 1 << 12;
constexpr unsigned kMergePartsPerThread = 4;
// Lines drawn from the list for each part to find the parts' bounds.
constexpr std::size_t kSamplesPerPart = 8;

// each(k) for k in [0, count), taken in turn on threads threads.
template <typename Do>
void EachOnThreads(unsigned threads, std::size_t count, const Do& each) {
  std::atomic<std::size_t> next{0};
  OnThreads(static_cast<unsigned>(std::min<std::size_t>(threads, count)), [&](unsigned) {
    for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;) each(k);
  });
}

bool LineLess(const char* arena, LineSpan x, LineSpan y) {
  return CompareLines({arena + x.offset, x.size}, {arena + y.offset, y.size}) < 0;
}

// The starts of the ascending runs of spans (each line not below the one
// before it), the first at 0; empty when there are more than most of them.
std::vector<std::uint32_t> RunStarts(std::string_view arena, const SpanTable& spans,
                                     std::size_t most, unsigned threads) {
  const std::size_t n = spans.size();
  std::vector<std::vector<std::uint32_t>> descents(threads);
  std::atomic<bool> tooMany{false};
  OnThreads(threads, [&](unsigned t) {
    const std::size_t begin = std::max<std::size_t>(1, n * t / threads);
    const std::size_t end = n * (t + 1) / threads;
    // A share of the list may hold its share of the runs.
    const std::size_t mostHere = most * (end - begin) / n + 1;
    std::vector<std::uint32_t>& found = descents[t];
    // Sixteen bytes: neighbours in a run of a dictionary agree in their
    // first eight (four kana) about once in five, and each such tie would
    // compare the whole lines.
    U128 before = Wide(KeyOf(arena, spans[begin - 1]));
    for (std::size_t i = begin; i < end; ++i) {
      const U128 key = Wide(KeyOf(arena, spans[i]));
      if (key < before || (key == before && LineLess(arena.data(), spans[i], spans[i - 1])))
          [[unlikely]] {
        found.push_back(static_cast<std::uint32_t>(i));
        if (found.size() > mostHere) {
          tooMany.store(true, std::memory_order_relaxed);
          return;
        }
        if ((found.size() & 63) == 0 && tooMany.load(std::memory_order_relaxed)) return;
      }
      before = key;
    }
  });
  std::vector<std::uint32_t> starts;
  if (tooMany.load()) return starts;
  std::size_t count = 1;
  for (const auto& found : descents) count += found.size();
  if (count > most) return starts;
  starts.reserve(count);
  starts.push_back(0);
  for (const auto& found : descents) starts.insert(starts.end(), found.begin(), found.end());
  return starts;
}

// Whether x's bytes from depth on come before y's, the bytes before being
// the same: eight at a time, as Prefix reads them.
bool LessFrom(const char* arena, LineSpan x, LineSpan y, std::uint32_t depth) {
  for (;; depth += 8) {
    const std::uint64_t a = Prefix(arena, x, depth);
    const std::uint64_t b = Prefix(arena, y, depth);
    if (a != b) return a < b;
    // Both keys padded: a line that ends here is a prefix of the other.
    if (x.size <= depth + 8 || y.size <= depth + 8) {
      return CompareLines({arena + x.offset + depth, x.size - std::min(x.size, depth)},
                          {arena + y.offset + depth, y.size - std::min(y.size, depth)}) < 0;
    }
  }
}

std::string_view View(std::string_view arena, LineSpan s) {
  return arena.substr(s.offset, s.size);
}

// Whether next meets line (LinesMeet), by their keys where they tell.
template <std::uint32_t Bytes>
bool Meets(std::string_view arena, Key16 lineKey, LineSpan line, Key16 nextKey, LineSpan next) {
  const Meet meet = MeetByKeys<Bytes>(lineKey, line.size, nextKey, next.size);
  if (meet != Meet::Unknown) [[likely]]
    return meet == Meet::Meets;
  return LinesMeet(View(arena, line), View(arena, next));
}

constexpr std::size_t kNoMeet = ~std::size_t{0};
constexpr std::size_t kMeetAhead = 16;

// The first index in [begin, end) of spans whose line meets the one before
// (the line before begin not counted), or kNoMeet.
std::size_t FirstMeetIn(std::string_view arena, const LineSpan* spans, std::size_t begin,
                        std::size_t end) {
  if (begin >= end) return kNoMeet;
  Key16 before = KeyOf(arena, spans[begin]);
  for (std::size_t i = begin + 1; i < end; ++i) {
    // After a sort, neighbouring lines lie all over the text; asking for a
    // line well ahead hides most of the wait for memory.
    if (i + kMeetAhead < end) __builtin_prefetch(arena.data() + spans[i + kMeetAhead].offset);
    const Key16 key = KeyOf(arena, spans[i]);
    if (Meets<16>(arena, before, spans[i - 1], key, spans[i])) return i;
    before = key;
  }
  return kNoMeet;
}

// Lines for each share of a walk over the sorted list in search of a meet.
constexpr std::size_t kLinesPerMeetShare = 1 << 13;

// FirstMeet in shares on the threads, each share's first line against the
// line before.
std::size_t FirstMeetOnThreads(std::string_view arena, const SpanTable& spans, unsigned threads) {
  const std::size_t n = spans.size();
  if (n < 2) return n;
  const std::size_t shares = (n - 1 + kLinesPerMeetShare - 1) / kLinesPerMeetShare;
  std::vector<std::size_t> firsts(shares, kNoMeet);
  std::atomic<std::size_t> next{0};
  // A share past one that has found a meet has nothing to find.
  std::atomic<std::size_t> found{kNoMeet};
  OnThreads(static_cast<unsigned>(std::min<std::size_t>(threads, shares)), [&](unsigned) {
    for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < shares;) {
      if (found.load(std::memory_order_relaxed) < k) return;
      const std::size_t begin = k * kLinesPerMeetShare;
      const std::size_t end = std::min(n, begin + kLinesPerMeetShare + 1);
      firsts[k] = FirstMeetIn(arena, spans.data(), begin, end);
      if (firsts[k] != kNoMeet) {
        std::size_t was = found.load(std::memory_order_relaxed);
        while (k < was && !found.compare_exchange_weak(was, k, std::memory_order_relaxed)) {
        }
      }
    }
  });
  for (const std::size_t first : firsts) {
    if (first != kNoMeet) return first;
  }
  return n;
}

constexpr std::uint32_t kMergeAhead = 6;

// Merges the sorted ranges [from[k], to[k]) of spans into out, a tournament
// of losers: each line taken costs one comparison for each level of the tree
// on the way from its range to the top, of the lines' first sixteen bytes,
// held beside the tree, and rarely more. When firstMeet is given, it is set
// to the index in out of the first line that meets the one written before it,
// or to kNoMeet: the keys of both are in hand then.
void MergeRanges(std::string_view arena, const LineSpan* spans, const std::uint32_t* from,
                 const std::uint32_t* to, std::size_t ranges, LineSpan* out,
                 std::size_t* firstMeet) {
  struct Range {
    std::uint32_t at, end;
  };
  std::vector<Range> live;
  for (std::size_t k = 0; k < ranges; ++k) {
    if (from[k] < to[k]) live.push_back({from[k], to[k]});
  }
  if (firstMeet) *firstMeet = kNoMeet;
  if (live.empty()) return;
  if (live.size() == 1) {
    std::copy(spans + live[0].at, spans + live[0].end, out);
    if (firstMeet) {
      const std::size_t at = FirstMeetIn(arena, spans, live[0].at, live[0].end);
      if (at != kNoMeet) *firstMeet = at - live[0].at;
    }
    return;
  }
  const auto leaves = static_cast<std::uint32_t>(live.size());
  // The first sixteen bytes of each range's next line; a range that has run
  // out holds the largest key and loses every tie.
  constexpr std::uint64_t kSpent = ~std::uint64_t{0};
  std::vector<Key16> keys(leaves);
  const auto load = [&](std::uint32_t leaf) {
    const Range r = live.data()[leaf];
    Key16& k = keys.data()[leaf];
    if (r.at == r.end) {
      k = {kSpent, kSpent};
    } else {
      k = KeyOf(arena, spans[r.at]);
      // The run's lines a few ahead, for when they are next.
      if (r.at + kMergeAhead < r.end) {
        __builtin_prefetch(arena.data() + spans[r.at + kMergeAhead].offset);
      }
    }
  };
  for (std::uint32_t k = 0; k < leaves; ++k) load(k);
  // Whether leaf a's line comes before leaf b's.
  const Key16* const key = keys.data();
  Range* const range = live.data();
  const auto before = [&](std::uint32_t a, std::uint32_t b) -> bool {
    const Key16 x = key[a];
    const Key16 y = key[b];
    if (x.high != y.high || x.low != y.low) [[likely]] {
      return (x.high < y.high) | ((x.high == y.high) & (x.low < y.low));
    }
    const Range& p = range[a];
    const Range& q = range[b];
    if (p.at == p.end) return false;
    if (q.at == q.end) return true;
    const LineSpan xs = spans[p.at];
    const LineSpan ys = spans[q.at];
    // A line that ends within the keys has its zero padding there, where
    // the other may have NULs: only whole lines tell them apart.
    if (xs.size <= 16 || ys.size <= 16) return LineLess(arena.data(), xs, ys);
    return LessFrom(arena.data(), xs, ys, 16);
  };
  // The tree has the shape of a Huffman code over the ranges' sizes: a
  // range of many lines stands near the top, so that a line climbs fewer
  // levels on average (3.4 in place of 6 for the real dictionary's runs).
  // Leaves are 0 to leaves - 1, inner nodes follow in the order they were
  // made, each after its children; each inner node keeps the loser of its
  // match.
  constexpr std::uint32_t kNoNode = ~std::uint32_t{0};
  std::vector<std::uint32_t> parents(2 * std::size_t{leaves} - 1, kNoNode);
  std::vector<std::uint32_t> losers(2 * std::size_t{leaves} - 1);
  std::uint32_t* const parent = parents.data();
  std::uint32_t* const tree = losers.data();
  std::uint32_t top;
  {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> children;  // of node leaves + j
    using Weighed = std::pair<std::uint64_t, std::uint32_t>;        // lines, node
    std::vector<Weighed> heap;
    for (std::uint32_t k = 0; k < leaves; ++k) heap.emplace_back(live[k].end - live[k].at, k);
    const auto heavier = [](const Weighed& a, const Weighed& b) { return a > b; };
    std::make_heap(heap.begin(), heap.end(), heavier);
    for (std::uint32_t node = leaves; heap.size() > 1; ++node) {
      std::pop_heap(heap.begin(), heap.end(), heavier);
      const Weighed a = heap.back();
      heap.pop_back();
      std::pop_heap(heap.begin(), heap.end(), heavier);
      const Weighed b = heap.back();
      heap.pop_back();
      parent[a.second] = parent[b.second] = node;
      children.emplace_back(a.second, b.second);
      heap.emplace_back(a.first + b.first, node);
      std::push_heap(heap.begin(), heap.end(), heavier);
    }
    std::vector<std::uint32_t> winners(2 * std::size_t{leaves} - 1);
    for (std::uint32_t k = 0; k < leaves; ++k) winners[k] = k;
    for (std::uint32_t j = 0; j < children.size(); ++j) {
      const std::uint32_t a = winners[children[j].first];
      const std::uint32_t b = winners[children[j].second];
      const bool aWins = before(a, b);
      winners[leaves + j] = aWins ? a : b;
      tree[leaves + j] = aWins ? b : a;
    }
    top = winners.back();
  }
  LineSpan* const begin = out;
  // The line written last and its key, while no meet is found.
  bool watching = firstMeet != nullptr;
  Key16 lastKey{};
  LineSpan last{};
  for (;;) {
    Range& r = range[top];
    if (r.at == r.end) break;  // the winner has run out: all have
    const LineSpan line = spans[r.at++];
    if (watching) {
      const Key16 lineKey = key[top];
      if (out != begin && Meets<16>(arena, lastKey, last, lineKey, line)) {
        *firstMeet = static_cast<std::size_t>(out - begin);
        watching = false;
      }
      lastKey = lineKey;
      last = line;
    }
    *out++ = line;
    load(top);
    // The climb to the top without a branch, the climber's key in hand as
    // one 128-bit number (a compare and a borrow, where two words took two
    // compares, a test and two selects): which side wins is a coin toss to
    // the predictor, and each match waits only for the one before.
    U128 mine = Wide(key[top]);
    for (std::uint32_t i = parent[top]; i != kNoNode; i = parent[i]) {
      const std::uint32_t other = tree[i];
      const U128 theirs = Wide(key[other]);
      bool otherWins;
      if (theirs != mine) [[likely]] {
        otherWins = theirs < mine;
      } else {
        otherWins = before(other, top);
      }
      const std::uint32_t both = (other ^ top) & (0u - static_cast<std::uint32_t>(otherWins));
      tree[i] = other ^ both;
      top ^= both;
      mine = otherWins ? theirs : mine;
    }
  }
}

// Sorts spans, whose ascending runs start at starts, by merging the runs:
// the list is cut by lines drawn from it into parts that each take a piece
// of every run, and the parts are merged on the threads. Returns the first
// index whose line meets the one before, or the list's size, when asked.
std::size_t MergeRuns(std::string_view arena, SpanTable& spans,
                      const std::vector<std::uint32_t>& starts, unsigned threads, bool findMeet) {
  const std::size_t n = spans.size();
  const std::size_t runs = starts.size();
  const std::size_t parts = std::clamp<std::size_t>(n / kLinesPerMergePart, 1,
                                                    std::size_t{threads} * kMergePartsPerThread);
  // The bounds between parts: lines drawn evenly from the list, sorted.
  // Sorted by their first sixteen bytes, read once each: on one thread, the
  // whole lines' comparisons took 0.13 ms for the real dictionary's 312.
  std::vector<std::pair<U128, std::uint32_t>> drawn(parts * kSamplesPerPart);
  for (std::size_t j = 0; j < drawn.size(); ++j) {
    const auto at = static_cast<std::uint32_t>(n * (2 * j + 1) / (2 * drawn.size()));
    drawn[j] = {Wide(KeyOf(arena, spans[at])), at};
  }
  const char* const text = arena.data();
  std::sort(drawn.begin(), drawn.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return LineLess(text, spans[a.second], spans[b.second]);
  });
  // cuts[p * runs + k]: where part p starts in run k, the first line there
  // not below part p's bound; so lines that compare equal stay in one part.
  std::vector<std::uint32_t> cuts((parts + 1) * runs);
  for (std::size_t k = 0; k < runs; ++k) {
    cuts[k] = starts[k];
    cuts[parts * runs + k] = k + 1 < runs ? starts[k + 1] : static_cast<std::uint32_t>(n);
  }
  EachOnThreads(threads, parts - 1, [&](std::size_t b) {
    const std::size_t p = b + 1;
    const LineSpan bound = spans[drawn[p * kSamplesPerPart].second];
    const U128 boundKey = Wide(KeyOf(arena, bound));
    // By the keys first: the whole lines only where the keys agree.
    const auto below = [&](LineSpan x, LineSpan) {
      const U128 key = Wide(KeyOf(arena, x));
      return key != boundKey ? key < boundKey : LineLess(text, x, bound);
    };
    for (std::size_t k = 0; k < runs; ++k) {
      const LineSpan* first = spans.data() + cuts[k];
      const LineSpan* last = spans.data() + cuts[parts * runs + k];
      const LineSpan* at = std::lower_bound(first, last, bound, below);
      cuts[p * runs + k] = static_cast<std::uint32_t>(at - spans.data());
    }
  });
  std::vector<std::size_t> outAt(parts + 1, 0);
  for (std::size_t p = 0; p < parts; ++p) {
    std::size_t lines = 0;
    for (std::size_t k = 0; k < runs; ++k) lines += cuts[(p + 1) * runs + k] - cuts[p * runs + k];
    outAt[p + 1] = outAt[p] + lines;
  }
  SpanTable merged(n);
  std::vector<std::size_t> meets(parts, kNoMeet);
  EachOnThreads(threads, parts, [&](std::size_t p) {
    MergeRanges(arena, spans.data(), cuts.data() + p * runs, cuts.data() + (p + 1) * runs, runs,
                merged.data() + outAt[p], findMeet ? &meets[p] : nullptr);
  });
  spans.swap(merged);
  if (!findMeet) return n;
  // Each part's first line against the last line of the part before.
  for (std::size_t p = 0; p < parts; ++p) {
    const std::size_t begin = outAt[p];
    if (begin > 0 && begin < n &&
        LinesMeet(View(arena, spans[begin - 1]), View(arena, spans[begin]))) {
      return begin;
    }
    if (meets[p] != kNoMeet) return begin + meets[p];
  }
  return n;
}

}  // namespace

namespace {

// SortLineSpans, the walk for the first meet aside.
void SortSpans(std::string_view text, SpanTable& spans, unsigned threads, std::size_t* firstMeet) {
  const char* const arena = text.data();
  const std::size_t n = spans.size();
  // Threads for the counting pass and for the rest.
  unsigned counters = threads;
  if (threads == 0) {
    counters = WorkThreads(n, kLinesPerCountingThread);
    threads = WorkThreads(n, kLinesPerThread);
  }
  const auto share = [n](unsigned t, unsigned of) {
    return std::pair{n * t / of, n * (t + 1) / of};
  };

  if (n >= kLinesForCounting) {
    const std::vector<std::uint32_t> starts = RunStarts(text, spans, n / kLinesPerRun, threads);
    if (starts.size() == 1) return;  // sorted already
    if (!starts.empty()) {
      const std::size_t meet = MergeRuns(text, spans, starts, threads, firstMeet != nullptr);
      if (firstMeet) *firstMeet = meet;
      return;
    }
  }

  std::vector<Keyed, FillLaterAllocator<Keyed>> keyed(n);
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

}  // namespace

bool LinesMeet(std::string_view line, std::string_view next) {
  if (line.empty()) return true;
  // The bytes the two have alike, up to the line's reading's end: one walk,
  // as neighbours in the sort agree in a few bytes and part soon after.
  const std::size_t most = std::min(line.size(), next.size());
  std::size_t k = 0;
  while (k < most && line[k] == next[k] && line[k] != '\t') ++k;
  const bool readingEnds = k == line.size() || line[k] == '\t';
  return readingEnds && (k == next.size() || static_cast<unsigned char>(next[k]) <= '\t');
}

void SortLineSpans(std::string_view arena, SpanTable& spans, unsigned threads,
                   std::size_t* firstMeet) {
  const std::size_t n = spans.size();
  if (firstMeet) *firstMeet = n;
  if (n < 2) return;
  constexpr std::size_t kUnknown = kNoMeet;
  std::size_t meet = kUnknown;
  SortSpans(arena, spans, threads, firstMeet ? &meet : nullptr);
  if (!firstMeet) return;
  // The merge finds it as it writes; the other ways walk the sorted list.
  *firstMeet = meet != kUnknown ? meet : FirstMeet(arena, spans, threads);
}

std::size_t FirstMeet(std::string_view arena, const SpanTable& spans, unsigned threads) {
  return FirstMeetOnThreads(arena, spans,
                            threads != 0 ? threads : WorkThreads(spans.size(), kLinesPerMeetShare));
}

}  // namespace yomiku::dictionary
