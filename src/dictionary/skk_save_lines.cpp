#include "dictionary/skk_save_lines.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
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
// text. 16 bytes, which the sort moves.
struct Keyed {
  // 255 less the reading's length (at most 255), then its bytes 0-6: the
  // longest readings first, as a save writes them, each length in the order
  // of its bytes.
  std::uint64_t high;
  std::uint32_t offset;
  std::uint32_t size;  // of the line, with kMayRepeat
};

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
// keys' first 7 bytes are the same: negative when a's comes first, 0 for
// the same reading. Out of line: the keys decide most comparisons.
[[gnu::noinline]] int CompareTails(const Keyed& a, const char* aText, const Keyed& b,
                                   const char* bText) {
  const std::size_t aSize = ReadingSizeOf(a, aText);
  const std::size_t bSize = ReadingSizeOf(b, bText);
  if (aSize != bSize) return aSize > bSize ? -1 : 1;
  if (aSize <= kKeyBytes) return 0;
  // memcmp compares bytes as unsigned char, as the keys do.
  const int c =
      std::memcmp(aText + a.offset + kKeyBytes, bText + b.offset + kKeyBytes, aSize - kKeyBytes);
  return (c > 0) - (c < 0);
}

// The readings of a and b in a save's order, as CompareTails tells it.
inline int CompareReadings(const Keyed& a, const char* aText, const Keyed& b, const char* bText) {
  if (a.high != b.high) return a.high < b.high ? -1 : 1;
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
    std::vector<Keyed> keys;
    for (const std::string_view line : picked) {
      const std::size_t at = text_.size();
      text_ += line;
      const SkkEntryShape shape = WriteSkkEntry(line, text_.data() + at);
      if (shape.size > 0) keys.push_back(KeyOf(text_.data(), at, shape));
    }
    if (keys.empty()) return;
    std::sort(keys.begin(), keys.end(), [this](const Keyed& a, const Keyed& b) {
      return CompareReadings(a, text_.data(), b, text_.data()) < 0;
    });
    for (std::size_t p = 1; p < parts; ++p) bounds_.push_back(keys[keys.size() * p / parts]);
  }

  std::size_t parts() const { return bounds_.size() + 1; }

  // The part of the line key in text: the bounds at or before its reading.
  std::size_t partOf(const Keyed& key, const char* text) const {
    const auto after = std::upper_bound(
        bounds_.begin(), bounds_.end(), key, [&](const Keyed& line, const Keyed& bound) {
          return CompareReadings(line, text, bound, text_.data()) < 0;
        });
    return static_cast<std::size_t>(after - bounds_.begin());
  }

 private:
  static constexpr std::size_t kSamplesPerPart = 32;
  std::string text_;  // the sampled lines, their entry lines written over them
  std::vector<Keyed> bounds_;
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
    if (a.high != b.high) return a.high < b.high;
    const int c = CompareTails(a, text_, b, text_);
    return c != 0 ? c < 0 : a.offset < b.offset;
  }

 private:
  const char* text_;
};

// The keys of part p of every share, sorted. A share's keys are in the
// text's order, which in an SKK file is mostly its keys' order already
// (okuri-nasi entries) or the reverse of it (okuri-ari): each share's keys
// are checked for that before they are sorted, and the shares' runs are then
// merged. Each share's keys go as soon as they are taken.
std::vector<Keyed> SortedPart(std::vector<std::vector<std::vector<Keyed>>>& shares, std::size_t p,
                              std::size_t count, const KeyOrder& less) {
  std::vector<Keyed> keys;
  keys.reserve(count);
  std::vector<std::size_t> runs;  // where each run starts
  for (auto& byPart : shares) {
    std::vector<Keyed>& share = byPart[p];
    if (share.empty()) continue;
    runs.push_back(keys.size());
    const auto first = keys.insert(keys.end(), share.begin(), share.end());
    std::vector<Keyed>().swap(share);
    if (std::is_sorted(first, keys.end(), less)) continue;
    // Keys are never equal (their places differ): not sorted the other way
    // means strictly the reverse order.
    if (std::is_sorted(first, keys.end(),
                       [&](const Keyed& a, const Keyed& b) { return less(b, a); })) {
      std::reverse(first, keys.end());
    } else {
      std::sort(first, keys.end(), less);
    }
  }
  if (runs.size() < 2) return keys;
  std::vector<Keyed> merged(keys.size());
  while (runs.size() > 1) {
    std::vector<std::size_t> next;
    for (std::size_t r = 0; r < runs.size(); r += 2) {
      const auto at = [&](std::size_t k) {
        return static_cast<std::ptrdiff_t>(k < runs.size() ? runs[k] : keys.size());
      };
      std::merge(keys.begin() + at(r), keys.begin() + at(r + 1), keys.begin() + at(r + 1),
                 keys.begin() + at(r + 2), merged.begin() + at(r), less);
      next.push_back(runs[r]);
    }
    keys.swap(merged);
    runs = std::move(next);
  }
  return keys;
}

// One part's lines, sorted, made into its readings' lines: a reading on one
// line, its words each once, stays a view of its line; the others are
// written anew in written. The views go to out, and their count is returned.
std::size_t JoinPart(const std::vector<Keyed>& keys, const char* text,
                     std::unique_ptr<char[]>& written, std::string_view* out) {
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
      out[count++] = first;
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
      out[count++] = first;
    } else {
      out[count++] = std::string_view(line, size);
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
  const Bounds bounds(all, threads > 1 ? threads * 4 : 1);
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
    std::vector<std::vector<Keyed>>& byPart = shares[s];
    byPart.resize(parts);
    // About the lines each part gets of the share: SKK's lines are some 25
    // bytes long.
    const std::size_t expected = share.size() / (20 * parts) + 16;
    for (std::vector<Keyed>& keys : byPart) keys.reserve(expected);
    std::size_t end = starts[s];
    ForEachLine(share, [&](std::string_view line) {
      const SkkEntryShape shape = WriteSkkEntry(line, base + end);
      if (shape.size == 0) return;
      const Keyed key = KeyOf(base, end, shape);
      byPart[bounds.partOf(key, base)].push_back(key);
      end += shape.size;
    });
  });

  std::vector<std::size_t> firstOut(parts + 1, 0);
  for (std::size_t p = 0; p < parts; ++p) {
    firstOut[p + 1] = firstOut[p];
    for (const auto& byPart : shares) firstOut[p + 1] += byPart[p].size();
  }
  result.lines.resize(firstOut[parts]);
  std::vector<std::unique_ptr<char[]>> written(parts);
  std::vector<std::size_t> counts(parts, 0);
  ClaimedOnThreads(threads, parts, [&](std::size_t p) {
    const std::vector<Keyed> keys =
        SortedPart(shares, p, firstOut[p + 1] - firstOut[p], KeyOrder(base));
    counts[p] = JoinPart(keys, base, written[p], result.lines.data() + firstOut[p]);
  });
  // The parts' lines one after the other.
  std::size_t kept = 0;
  for (std::size_t p = 0; p < parts; ++p) {
    std::copy_n(result.lines.begin() + static_cast<std::ptrdiff_t>(firstOut[p]), counts[p],
                result.lines.begin() + static_cast<std::ptrdiff_t>(kept));
    kept += counts[p];
    if (written[p]) result.written.push_back(std::move(written[p]));
  }
  result.lines.resize(kept);
  return result;
}

}  // namespace yomiku::dictionary
