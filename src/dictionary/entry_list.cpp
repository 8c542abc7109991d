#include "dictionary/entry_list.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "dictionary/line_sort.h"
#include "dictionary/on_threads.h"

namespace yomiku::dictionary {

std::string_view EntryList::line(std::int32_t i) const {
  return view(spans_.at(i));
}

EntryList::Span EntryList::store(std::string_view text) {
  const char* base = arena_.data();
  if (!text.empty() && text.data() >= base && text.data() < base + arena_.size()) {
    // The text is one of our own lines; growing or compacting the arena would
    // move it under our feet.
    const std::string copy(text);
    return store(copy);
  }
  if (text.size() > kMaxBytes - arena_.size()) {
    compactIfWasteful();
    if (text.size() > kMaxBytes - arena_.size()) throw std::length_error("entry list too large");
  }
  const auto offset = static_cast<std::uint32_t>(arena_.size());
  arena_.append(text);
  return {offset, static_cast<std::uint32_t>(text.size())};
}

void EntryList::compactIfWasteful() {
  if (garbage_ < (1u << 20) || garbage_ < arena_.size() / 2) return;
  std::string fresh;
  fresh.reserve(arena_.size() - garbage_);
  for (Span& s : spans_) {
    const auto offset = static_cast<std::uint32_t>(fresh.size());
    fresh.append(view(s));
    s.offset = offset;
  }
  arena_ = std::move(fresh);
  garbage_ = 0;
}

void EntryList::put(std::int32_t i, std::string_view text) {
  Span& old = spans_.at(i);
  modified_ = true;
  if (text.size() <= old.size) {
    // Shorter or equal: overwrite in place, no growth.
    std::memmove(arena_.data() + old.offset, text.data(), text.size());
    garbage_ += old.size - text.size();
    old.size = static_cast<std::uint32_t>(text.size());
    return;
  }
  const Span fresh = store(text);
  release(spans_.at(i));
  spans_[i] = fresh;
  compactIfWasteful();
}

void EntryList::checkRoomForOneMore() const {
  if (spans_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("entry list too large");
  }
}

void EntryList::add(std::string_view text) {
  checkRoomForOneMore();
  spans_.push_back(store(text));
  modified_ = true;
}

void EntryList::insert(std::int32_t i, std::string_view text) {
  if (i < 0 || i > count()) throw std::out_of_range("EntryList::insert");
  checkRoomForOneMore();
  const Span fresh = store(text);
  spans_.insert(spans_.begin() + i, fresh);
  modified_ = true;
}

void EntryList::remove(std::int32_t i) {
  release(spans_.at(i));
  spans_.erase(spans_.begin() + i);
  modified_ = true;
  compactIfWasteful();
}

void EntryList::clear() {
  modified_ = true;
  arena_.clear();
  spans_.clear();
  spans_.shrink_to_fit();
  garbage_ = 0;
}

void EntryList::setText(std::string_view text) {
  if (const void* nul = std::memchr(text.data(), 0, text.size())) {
    text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
  }
  adoptText(std::string(text));
}

namespace {

// Bytes of text for each thread of the split: a thread must save more than it
// costs to hand it its share.
constexpr std::size_t kBytesPerSplitThread = std::size_t{1} << 18;

// The first line start at or after at: at itself when a line ends right
// before it, else the place after the next line end (CR LF counting as one).
std::size_t LineStartFrom(std::string_view text, std::size_t at) {
  if (at == 0 || at >= text.size()) return std::min(at, text.size());
  std::size_t q = at - 1;
  while (q < text.size() && text[q] != '\n' && text[q] != '\r') ++q;
  if (q == text.size()) return q;
  return text[q] == '\r' && q + 1 < text.size() && text[q + 1] == '\n' ? q + 2 : q + 1;
}

// The line ends in [begin, end), which starts at a line start and ends at one
// or at the text's end: every CR, and every LF not right after a CR. Sets
// *nul when the bytes hold a NUL, and may stop counting then.
std::size_t CountLineEnds(const char* begin, const char* end, bool* nul) {
  std::size_t ends = 0;
  const char* p = begin;
  char before = '\0';
#if defined(__SSE2__)
  // Each line end adds one to its lane of a byte counter (a compare result
  // is -1), which is summed before it can overflow: no popcount, which the
  // baseline x86-64 only has as a call.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  __m128i crsBefore = zero;  // the CRs of the block before
  while (end - p >= 16) {
    __m128i counts = zero;
    __m128i nuls = zero;
    for (int k = 0; k < 255 && end - p >= 16; ++k, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      nuls = _mm_or_si128(nuls, _mm_cmpeq_epi8(v, zero));
      const __m128i crs = _mm_cmpeq_epi8(v, cr);
      // A CR in the byte before each byte, the block before's last included.
      const __m128i afterCr = _mm_or_si128(_mm_slli_si128(crs, 1), _mm_srli_si128(crsBefore, 15));
      const __m128i lfs = _mm_andnot_si128(afterCr, _mm_cmpeq_epi8(v, lf));
      counts = _mm_sub_epi8(counts, _mm_or_si128(crs, lfs));
      crsBefore = crs;
    }
    if (_mm_movemask_epi8(nuls) != 0) {
      *nul = true;
      return 0;
    }
    const __m128i sums = _mm_sad_epu8(counts, zero);
    ends += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
            static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  }
  if (p > begin) before = p[-1];
#endif
  for (; p < end; ++p) {
    const char c = *p;
    if (c == '\0') {
      *nul = true;
      return 0;
    }
    ends +=
        static_cast<std::size_t>(c == '\r') + static_cast<std::size_t>(c == '\n' && before != '\r');
    before = c;
  }
  return ends;
}

// The spans of the lines of [begin, end) (as CountLineEnds bounds it), their
// offsets from base, written from out on; where the writing stopped.
LineSpan* SplitLines(const char* base, const char* begin, const char* end, LineSpan* out) {
  const char* lineStart = begin;
  // A line end at q; an LF before lineStart is the second byte of a CR LF.
  const auto endAt = [&](const char* q) {
    if (q < lineStart) return;
    *out++ = {static_cast<std::uint32_t>(lineStart - base),
              static_cast<std::uint32_t>(q - lineStart)};
    lineStart = *q == '\r' && q + 1 < end && q[1] == '\n' ? q + 2 : q + 1;
  };
  const char* p = begin;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a bit for each CR or LF, and one line for each.
  // Four blocks make one mask: the loop over its bits, whose end the
  // processor cannot foresee, ends once for three lines or so of a
  // dictionary, not once for each.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const auto ends = [&](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<std::uint64_t>(static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
  };
  for (; end - p >= 64; p += 64) {
    std::uint64_t mask = ends(p) | ends(p + 16) << 16 | ends(p + 32) << 32 | ends(p + 48) << 48;
    for (; mask != 0; mask &= mask - 1) endAt(p + __builtin_ctzll(mask));
  }
  for (; end - p >= 16; p += 16) {
    for (std::uint64_t mask = ends(p); mask != 0; mask &= mask - 1) {
      endAt(p + __builtin_ctzll(mask));
    }
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\n' || *p == '\r') endAt(p);
  }
  if (lineStart < end) {
    *out++ = {static_cast<std::uint32_t>(lineStart - base),
              static_cast<std::uint32_t>(end - lineStart)};
  }
  return out;
}

}  // namespace

void EntryList::adoptText(platform::TextBuffer&& text) {
  // The first NUL ends the text; the count of line ends finds it.
  const auto cutAtNul = [&] {
    if (const void* nul = std::memchr(text.data(), 0, text.size())) {
      text.shrinkTo(static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
    }
  };
  if (text.size() > kMaxBytes) cutAtNul();
  if (text.size() > kMaxBytes) throw std::length_error("entry list too large");

  // Each thread splits a share of the text that starts at a line start: it
  // counts its lines first, so that the table is allocated once and every
  // share knows where its spans go.
  unsigned shares;
  std::vector<std::size_t> starts, lines;
  for (;;) {
    const std::string_view all(text);
    // Two shares for each thread.
    shares = WorkShares(all.size(), kBytesPerSplitThread, 2);
    starts.assign(shares + 1, 0);
    for (unsigned t = 1; t < shares; ++t) starts[t] = LineStartFrom(all, all.size() * t / shares);
    starts[shares] = all.size();
    lines.assign(shares + 1, 0);
    std::vector<char> nuls(shares, 0);
    OnThreads(shares, [&](unsigned t) {
      const char* begin = all.data() + starts[t];
      const char* end = all.data() + starts[t + 1];
      // The last line of the text may have no line end.
      const bool unended = t + 1 == shares && end > begin && end[-1] != '\n' && end[-1] != '\r';
      bool nul = false;
      const std::size_t ends = CountLineEnds(begin, end, &nul);
      lines[t + 1] = ends + (unended ? 1 : 0);
      nuls[t] = nul ? 1 : 0;
    });
    if (std::find(nuls.begin(), nuls.end(), 1) == nuls.end()) break;
    cutAtNul();
  }
  const std::string_view all(text);
  for (unsigned t = 0; t < shares; ++t) lines[t + 1] += lines[t];
  // Indices are 32-bit signed, as the rest of the program counts lines.
  if (lines[shares] >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("entry list too large");
  }
  SpanTable spans(lines[shares]);
  // The text itself becomes the arena; the line ends stay in it unused.
  std::vector<std::size_t> lineBytes(shares);
  OnThreads(shares, [&](unsigned t) {
    Span* const first = spans.data() + lines[t];
    Span* const last =
        SplitLines(all.data(), all.data() + starts[t], all.data() + starts[t + 1], first);
    std::size_t bytes = 0;
    for (const Span* s = first; s < last; ++s) bytes += s->size;
    lineBytes[t] = bytes;  // once: neighbouring counters would share a cache line
  });

  arena_ = std::move(text);
  spans_ = std::move(spans);
  garbage_ = arena_.size();
  for (const std::size_t bytes : lineBytes) garbage_ -= bytes;
  modified_ = true;
}

void EntryList::sort(std::size_t* firstMeet) {
  if (spans_.size() >= 2) modified_ = true;
  SortLineSpans(arena_, spans_, 0, firstMeet);
}

std::size_t EntryList::firstMeet() const {
  return FirstMeet(arena_, spans_);
}

std::size_t EntryList::memoryBytes() const {
  return sizeof(*this) + arena_.capacity() + spans_.capacity() * sizeof(Span);
}

}  // namespace yomiku::dictionary
