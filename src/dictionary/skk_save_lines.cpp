#include "dictionary/skk_save_lines.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "dictionary/entry_list.h"
#include "dictionary/line_end.h"
#include "dictionary/on_threads.h"
#include "dictionary/skk_import.h"
#include "dictionary/word_set.h"

namespace yomiku::dictionary {

namespace {

// A line in the sort: the first bytes of its reading as a number, which
// decides most comparisons without a look at the text, and its place in the
// text. high: 255 less the reading's length (at most 255), then its bytes
// 0-6: the longest readings first, as a save writes them, each length in the
// order of its bytes. size: the line's, with kMayRepeat.
using Keyed = SkkLineSlot;
static_assert(sizeof(Keyed) == sizeof(std::string_view));
static_assert(std::is_trivially_copyable_v<Keyed> &&
              std::is_trivially_copyable_v<std::string_view>);

// A slot's bytes hold a view once its line is made: copied in and out as
// bytes, which any trivially copyable object may hold.
void PutView(Keyed& slot, std::string_view view) {
  std::memcpy(static_cast<void*>(&slot), &view, sizeof view);
}
std::string_view ViewIn(const Keyed& slot) {
  std::string_view view;
  std::memcpy(static_cast<void*>(&view), &slot, sizeof view);
  return view;
}

// The line may hold a word twice: its words are to be looked at.
constexpr std::uint32_t kMayRepeat = 0x8000'0000u;
constexpr std::size_t kKeyBytes = 7;
constexpr std::size_t kLongClass = 255;  // readings of 255 bytes or more

std::size_t LineSizeOf(const Keyed& key) {
  return key.size & ~kMayRepeat;
}

// The key of the entry line at text + offset.
Keyed KeyOf(const char* text, std::size_t offset, const SkkEntryShape& shape) {
  // The size shares its number with kMayRepeat.
  if (shape.size >= kMayRepeat) throw std::length_error("entry line too long");
  const auto* line = reinterpret_cast<const unsigned char*>(text + offset);
  const std::size_t n = shape.readingSize;
  std::uint64_t high = std::uint64_t{kLongClass - std::min(n, kLongClass)} << 56;
  for (std::size_t k = 0; k < kKeyBytes && k < n; ++k) {
    high |= std::uint64_t{line[k]} << (48 - 8 * k);
  }
  return {high, static_cast<std::uint32_t>(offset),
          static_cast<std::uint32_t>(shape.size) | (shape.wordsOnce ? 0 : kMayRepeat)};
}

std::size_t ReadingSizeOf(const Keyed& key, const char* text) {
  const std::size_t lengthClass = kLongClass - (key.high >> 56);
  if (lengthClass < kLongClass) return lengthClass;
  // Every entry line has a TAB after its reading, which holds none.
  const char* line = text + key.offset;
  return static_cast<std::size_t>(
      static_cast<const char*>(std::memchr(line, '\t', LineSizeOf(key))) - line);
}

// The readings of a (in aText) and b (in bText) in a save's order when their
// keys do not decide it: negative when a's comes first, 0 for the same
// reading. Out of line: the keys decide most comparisons.
[[gnu::noinline]] int CompareTails(const Keyed& a, const char* aText, const Keyed& b,
                                   const char* bText) {
  const std::size_t aSize = ReadingSizeOf(a, aText);
  const std::size_t bSize = ReadingSizeOf(b, bText);
  if (aSize != bSize) return aSize > bSize ? -1 : 1;
  if (a.high != b.high) return a.high < b.high ? -1 : 1;
  if (aSize <= kKeyBytes) return 0;
  // memcmp compares bytes as unsigned char, as the keys do.
  const int c =
      std::memcmp(aText + a.offset + kKeyBytes, bText + b.offset + kKeyBytes, aSize - kKeyBytes);
  return (c > 0) - (c < 0);
}

// Whether the keys of a and b tell their readings' order: not when their
// first bytes are the same, nor when both readings are of 255 bytes or more,
// whose lengths come before their bytes.
inline bool KeysDecide(const Keyed& a, const Keyed& b) {
  return a.high != b.high && ((a.high | b.high) >> 56) != 0;
}

// The readings of a and b in a save's order, as CompareTails tells it.
inline int CompareReadings(const Keyed& a, const char* aText, const Keyed& b, const char* bText) {
  if (KeysDecide(a, b)) return a.high < b.high ? -1 : 1;
  return CompareTails(a, aText, b, bText);
}

// Readings spread over the text, in a save's order: the bounds of the parts
// the lines are sorted in, each part on a thread of its own. Lines of one
// reading fall in one part, and the parts one after the other are in order.
// The bounds only share the work out; any bounds give the same lines.
class Bounds {
 public:
  // text: the SKK text before its entry lines are written.
  Bounds(std::string_view text, std::size_t parts) {
    if (parts < 2) return;
    std::vector<std::string_view> picked;
    const std::size_t samples = parts * kSamplesPerPart;
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < samples; ++k) {
      std::size_t start = text.size() * k / samples;
      if (start > 0) {
        start = text.find('\n', start - 1);
        if (start == std::string_view::npos) break;
        ++start;
      }
      const std::string_view line = text.substr(start, LineEnd(text, start) - start);
      picked.push_back(line);
      bytes += line.size();
    }
    text_.reserve(bytes);
    // A place in the text falls in a line as often as the line is long: a
    // sampled line stands for 1 / its bytes lines (with its line end).
    std::vector<std::pair<Keyed, double>> keys;
    for (const std::string_view line : picked) {
      const std::size_t at = text_.size();
      text_ += line;
      const SkkEntryShape shape = WriteSkkEntry(line, text_.data() + at);
      if (shape.size > 0) {
        keys.emplace_back(KeyOf(text_.data(), at, shape),
                          1.0 / static_cast<double>(line.size() + 1));
      }
    }
    if (keys.empty()) return;
    std::sort(keys.begin(), keys.end(), [this](const auto& a, const auto& b) {
      return CompareReadings(a.first, text_.data(), b.first, text_.data()) < 0;
    });
    // Bounds at even shares of the lines.
    double total = 0;
    for (const auto& key : keys) total += key.second;
    double before = 0;
    for (const auto& key : keys) {
      before += key.second;
      if (bounds_.size() + 1 < parts &&
          before >= total * static_cast<double>(bounds_.size() + 1) / static_cast<double>(parts)) {
        bounds_.push_back(key.first);
      }
    }
    density_ = total / static_cast<double>(picked.size());
  }

  std::size_t parts() const { return bounds_.size() + 1; }

  // The part of the line key in text: the bounds at or before its reading.
  std::size_t partOf(const Keyed& key, const char* text) const {
    return partOf(key, text, text_.data());
  }

  // About the entry lines of bytes bytes of the text, for room kept for them
  // beforehand; 0 when not known.
  std::size_t linesOf(std::size_t bytes) const {
    if (density_ == 0) return 0;
    return static_cast<std::size_t>(density_ * static_cast<double>(bytes) * 1.1) + 16;
  }

 private:
  std::size_t partOf(const Keyed& key, const char* text, const char* boundsText) const {
    const auto after = std::upper_bound(bounds_.begin(), bounds_.end(), key,
                                        [&](const Keyed& line, const Keyed& bound) {
                                          return CompareReadings(line, text, bound, boundsText) < 0;
                                        });
    return static_cast<std::size_t>(after - bounds_.begin());
  }

  static constexpr std::size_t kSamplesPerPart = 32;
  std::string text_;  // the sampled lines, their entry lines written over them
  std::vector<Keyed> bounds_;
  double density_ = 0;  // entry lines per byte of text
};

// Bytes of SKK text a thread takes at least: below that, a thread costs more
// than it saves.
constexpr std::size_t kBytesPerThread = 512 * 1024;

// Runs work(k) for k in [0, count) on threads threads, each taking the next k
// when it is done with one: a thread the system starts late, or shares with
// other work, takes fewer. An exception is thrown again here.
template <typename Work>
void ClaimedOnThreads(unsigned threads, std::size_t count, const Work& work) {
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> failures(threads);
  OnThreads(threads, [&](unsigned t) {
    try {
      for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(k);
    } catch (...) {
      failures[t] = std::current_exception();
      next.store(count, std::memory_order_relaxed);
    }
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// The order of the sort: readings in a save's order, the lines of one
// reading in the text's order, in which their words come first.
class KeyOrder {
 public:
  explicit KeyOrder(const char* text) : text_(text) {}
  bool operator()(const Keyed& a, const Keyed& b) const {
    if (KeysDecide(a, b)) return a.high < b.high;
    const int c = CompareTails(a, text_, b, text_);
    return c != 0 ? c < 0 : a.offset < b.offset;
  }

 private:
  const char* text_;
};

// The keys of part p of every share, sorted, each share's taken as they are
// merged. A share's keys are in the text's order, which in an SKK file is
// mostly its keys' order already (okuri-nasi entries) or the reverse of it
// (okuri-ari): each share's run is checked for that before it is sorted, and
// the runs are merged.
std::vector<Keyed> SortedPart(std::vector<std::vector<std::vector<Keyed>>>& shares, std::size_t p,
                              std::size_t count, const KeyOrder& less) {
  std::vector<std::vector<Keyed>*> runs;
  for (auto& byPart : shares) {
    std::vector<Keyed>& run = byPart[p];
    if (run.empty()) continue;
    runs.push_back(&run);
    if (std::is_sorted(run.begin(), run.end(), less)) continue;
    // Keys are never equal (their places differ): not sorted the other way
    // means strictly the reverse order.
    if (std::is_sorted(run.begin(), run.end(),
                       [&](const Keyed& a, const Keyed& b) { return less(b, a); })) {
      std::reverse(run.begin(), run.end());
    } else {
      std::sort(run.begin(), run.end(), less);
    }
  }
  if (runs.size() == 1) return std::move(*runs.front());
  std::vector<Keyed> keys;
  keys.reserve(count);
  // The runs' heads in a heap, the smallest on top.
  std::vector<std::pair<const Keyed*, const Keyed*>> heads;  // next, end
  for (const std::vector<Keyed>* run : runs)
    heads.emplace_back(run->data(), run->data() + run->size());
  const auto later = [&](const auto& a, const auto& b) { return less(*b.first, *a.first); };
  std::make_heap(heads.begin(), heads.end(), later);
  while (!heads.empty()) {
    std::pop_heap(heads.begin(), heads.end(), later);
    auto& head = heads.back();
    keys.push_back(*head.first);
    if (++head.first == head.second) {
      heads.pop_back();
    } else {
      std::push_heap(heads.begin(), heads.end(), later);
    }
  }
  for (std::vector<Keyed>* run : runs) std::vector<Keyed>().swap(*run);
  return keys;
}

// One part's lines, sorted, made into its readings' lines: a reading on one
// line, its words each once, stays a view of its line; the others are
// written anew in written. The views go into the keys' first slots (a
// reading's view after its keys are read), and their count is returned.
std::size_t JoinPart(std::vector<Keyed>& keys, const char* text, std::unique_ptr<char[]>& written) {
  const std::size_t n = keys.size();
  const auto groupEnd = [&](std::size_t i) {
    std::size_t j = i + 1;
    while (j < n && CompareReadings(keys[i], text, keys[j], text) == 0) ++j;
    return j;
  };
  const auto asIs = [&](std::size_t i, std::size_t j) {
    return j == i + 1 && (keys[i].size & kMayRepeat) == 0;
  };
  // The bytes of the lines written anew, at most those of their lines.
  std::size_t bytes = 0;
  for (std::size_t i = 0, j; i < n; i = j) {
    j = groupEnd(i);
    if (asIs(i, j)) continue;
    for (std::size_t k = i; k < j; ++k) bytes += LineSizeOf(keys[k]);
  }
  if (bytes > 0) written = std::make_unique_for_overwrite<char[]>(bytes);
  char* at = written.get();
  std::size_t count = 0;
  WordSet words;
  for (std::size_t i = 0, j; i < n; i = j) {
    j = groupEnd(i);
    const std::string_view first(text + keys[i].offset, LineSizeOf(keys[i]));
    if (asIs(i, j)) {
      PutView(keys[count++], first);
      continue;
    }
    const std::size_t readingSize = ReadingSizeOf(keys[i], text);
    char* const line = at;
    std::memcpy(at, first.data(), readingSize);
    at += readingSize;
    for (std::size_t k = i; k < j; ++k) {
      const std::string_view entry(text + keys[k].offset, LineSizeOf(keys[k]));
      // The fields after the reading; an entry line has no empty one.
      for (std::size_t start = readingSize + 1; start <= entry.size();) {
        const std::size_t tab = std::min(entry.find('\t', start), entry.size());
        const std::string_view word = entry.substr(start, tab - start);
        if (!word.empty() && words.insert(word)) {
          *at++ = '\t';
          std::memcpy(at, word.data(), word.size());
          at += word.size();
        }
        start = tab + 1;
      }
    }
    words.clear();
    const auto size = static_cast<std::size_t>(at - line);
    if (j == i + 1 && size == first.size()) {
      // The words were each once after all: the line as it is.
      at = line;
      PutView(keys[count++], first);
    } else {
      PutView(keys[count++], std::string_view(line, size));
    }
  }
  if (at == written.get()) written.reset();
  return count;
}

}  // namespace

SkkSaveLines SkkTextToSaveLines(std::string text, unsigned threads) {
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  // Places are 32-bit, as an entry list's are.
  if (text.size() > EntryList::kMaxBytes) throw std::length_error("entry list too large");
  SkkSaveLines result;
  result.text = std::make_unique<std::string>(std::move(text));
  std::string& all = *result.text;

  if (threads == 0) threads = WorkThreads(all.size(), kBytesPerThread);
  // More shares and parts than threads, taken by whichever thread is free.
  const std::size_t shareCount = threads > 1 ? threads * 2 : 1;
  // A key's part is kept in a byte while its share is read.
  const Bounds bounds(all, threads > 1 ? std::min(threads * 4u, 256u) : 1);
  const std::size_t parts = bounds.parts();

  // Shares of the text that each start at a line start; a share ends after
  // an LF, so that no CR LF is cut in two.
  std::vector<std::size_t> starts(shareCount + 1, all.size());
  starts[0] = 0;
  for (std::size_t s = 1; s < shareCount; ++s) {
    const std::size_t lf = all.find('\n', std::max(starts[s - 1], all.size() * s / shareCount));
    starts[s] = lf == std::string::npos ? all.size() : lf + 1;
  }
  // The keys of each share's lines, by part.
  std::vector<std::vector<std::vector<Keyed>>> shares(shareCount);
  char* const base = all.data();
  ClaimedOnThreads(threads, shareCount, [&](std::size_t s) {
    const std::string_view share(base + starts[s], starts[s + 1] - starts[s]);
    // The share's keys in its order with their parts, then each part's
    // apart, each in room of its own size.
    std::vector<Keyed> keys;
    std::vector<std::uint8_t> partOfKey;
    keys.reserve(bounds.linesOf(share.size()));
    partOfKey.reserve(keys.capacity());
    std::size_t end = starts[s];
    ForEachLine(share, [&](std::string_view line) {
      const SkkEntryShape shape = WriteSkkEntry(line, base + end);
      if (shape.size == 0) return;
      keys.push_back(KeyOf(base, end, shape));
      partOfKey.push_back(static_cast<std::uint8_t>(bounds.partOf(keys.back(), base)));
      end += shape.size;
    });
    std::vector<std::size_t> counts(parts, 0);
    for (const std::uint8_t p : partOfKey) ++counts[p];
    std::vector<std::vector<Keyed>>& byPart = shares[s];
    byPart.resize(parts);
    for (std::size_t p = 0; p < parts; ++p) byPart[p].reserve(counts[p]);
    for (std::size_t k = 0; k < keys.size(); ++k) byPart[partOfKey[k]].push_back(keys[k]);
  });

  std::vector<std::size_t> sizes(parts, 0);
  for (std::size_t p = 0; p < parts; ++p) {
    for (const auto& byPart : shares) sizes[p] += byPart[p].size();
  }
  result.parts.resize(parts);
  result.counts.assign(parts, 0);
  std::vector<std::unique_ptr<char[]>> written(parts);
  ClaimedOnThreads(threads, parts, [&](std::size_t p) {
    result.parts[p] = SortedPart(shares, p, sizes[p], KeyOrder(base));
    result.counts[p] = JoinPart(result.parts[p], base, written[p]);
  });
  for (std::unique_ptr<char[]>& block : written) {
    if (block) result.written.push_back(std::move(block));
  }
  return result;
}

std::string_view SkkSaveLines::line(std::size_t part, std::size_t k) const {
  return ViewIn(parts[part][k]);
}

std::size_t SkkSaveLines::count() const {
  std::size_t n = 0;
  for (const std::size_t c : counts) n += c;
  return n;
}

std::vector<std::string_view> SkkSaveLines::lines() const& {
  std::vector<std::string_view> all;
  all.reserve(count());
  for (std::size_t p = 0; p < parts.size(); ++p) {
    for (std::size_t k = 0; k < counts[p]; ++k) all.push_back(line(p, k));
  }
  return all;
}

}  // namespace yomiku::dictionary
