#include "dictionary/merge_entries.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "dictionary/entry_list_builder.h"
#include "dictionary/on_threads.h"
#include "dictionary/reading_order.h"
#include "dictionary/word_set.h"

namespace yomiku::dictionary {

namespace {

// The first TAB of text from from on, or text.size(). Readings and words are
// a few bytes long, where a loop beats a call of memchr.
std::size_t NextTab(std::string_view text, std::size_t from) {
  while (from < text.size() && text[from] != '\t') ++from;
  return from;
}

// The bytes before the line's first TAB, all of it without one.
std::string_view LineReading(std::string_view line) {
  return line.substr(0, NextTab(line, 0));
}

// Calls field(view) for each TAB-separated field after the reading, empty
// ones included; a line without TAB has none.
template <typename Field>
void ForEachWordField(std::string_view line, Field&& field) {
  std::size_t tab = NextTab(line, 0);
  while (tab < line.size()) {
    const std::size_t start = tab + 1;
    tab = NextTab(line, start);
    field(line.substr(start, tab - start));
  }
}

// Readings compared as if each were followed by its TAB: the order of a
// sorted list's readings (see CompareLines) whatever bytes they hold, as long
// as every line has its TAB.
int CompareReadings(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // memcmp compares bytes as unsigned char.
  if (const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n); c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  const auto next = [&](std::string_view longer) { return static_cast<unsigned char>(longer[n]); };
  if (a.size() < b.size()) return '\t' < next(b) ? -1 : 1;
  return next(a) < '\t' ? -1 : 1;
}

// The first eight bytes of the reading and its TAB, the first byte highest:
// numbers in the order of CompareReadings.
std::uint64_t PrefixKey(std::string_view reading) {
  std::uint64_t key = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    const std::uint64_t b = k < reading.size()    ? static_cast<unsigned char>(reading[k])
                            : k == reading.size() ? std::uint64_t{'\t'}
                                                  : 0;
    key = key << 8 | b;
  }
  return key;
}

// A line to be read in reading order: its reading's length found once, not
// once per comparison, and its first bytes as a number, which decide most
// comparisons. Sixteen bytes: the sort moves these and a buffer as large.
struct Keyed {
  std::uint64_t prefix;
  std::uint32_t index;  // of the line in its list
  std::uint32_t readingSize;
};

// A list read in reading order, the lines of one reading in list order. A
// list straight from a load is in that order already and is read as it is;
// any other (SKK's lines in file order, a list with a reading-only line
// before a reading that continues with a control byte) is read through a
// stable sort of its indices.
class Source {
 public:
  // sorted: the list is taken to be in reading order, which the walk checks
  // line by line (see outOfOrder) instead of a pass of its own beforehand.
  Source(const EntryList& list, bool fromBase, bool sorted)
      : list_(&list), count_(list.count()), fromBase_(fromBase) {
    if (!sorted) {
      const std::int32_t n = list.count();
      order_.reserve(static_cast<std::size_t>(n));
      for (std::int32_t i = 0; i < n; ++i) {
        const std::string_view reading = LineReading(list.line(i));
        order_.push_back({PrefixKey(reading), static_cast<std::uint32_t>(i),
                          static_cast<std::uint32_t>(reading.size())});
      }
      sort();
    }
    settle();
  }

  // The lines of the shares, sorted here.
  Source(const std::vector<TextLines>& shares, bool fromBase)
      : shares_(&shares), count_(0), fromBase_(fromBase) {
    std::size_t n = 0;
    for (const TextLines& share : shares) n += share.lines.size();
    if (shares.size() > kMostShares || n > static_cast<std::size_t>(INT32_MAX)) {
      throw std::length_error("entry list too large");
    }
    count_ = static_cast<std::int32_t>(n);
    order_.reserve(n);
    for (std::uint32_t k = 0; k < shares.size(); ++k) {
      const TextLines& share = shares[k];
      for (std::uint32_t i = 0; i < share.lines.size(); ++i) {
        const TextLine& line = share.lines[i];
        order_.push_back(
            {PrefixKey(std::string_view(share.text).substr(line.offset, line.readingSize)),
             k << kShareShift | i, line.readingSize});
      }
    }
    sort();
    settle();
  }

  // The keys [from, to) of whole, a source of shares sorted above, which
  // stays in place: one share of a walk on several threads. from and to are
  // reading starts (see ReadingStartFrom).
  Source(const Source& whole, std::int32_t from, std::int32_t to)
      : shares_(whole.shares_),
        count_(to),
        fromBase_(whole.fromBase_),
        whole_(&whole),
        first_(from),
        at_(from) {
    settle();
  }

  std::int32_t count() const { return count_; }
  // The first key from k on that starts a reading: a key of another prefix
  // than the one before holds another reading, and the lines of one reading
  // lie together.
  std::int32_t ReadingStartFrom(std::int32_t k) const {
    while (k > 0 && k < count_ &&
           order_[static_cast<std::size_t>(k - 1)].prefix ==
               order_[static_cast<std::size_t>(k)].prefix) {
      ++k;
    }
    return k;
  }

  bool fromBase() const { return fromBase_; }
  bool done() const { return at_ >= count_; }
  std::int32_t headIndex() const { return headIndex_; }
  std::string_view head() const { return head_; }
  std::string_view headReading() const { return headReading_; }
  // The head's reading is the one before it again.
  bool sameAsBefore() const { return step_ == 0; }
  // A line came before one of a smaller reading: the list was not in
  // reading order after all.
  bool outOfOrder() const { return outOfOrder_; }
  void next() {
    ++at_;
    settle();
  }

 private:
  // A line of the shares is numbered with its share in the top bits.
  static constexpr std::uint32_t kShareShift = 29;
  static constexpr std::size_t kMostShares = 8;
  // Keys each thread of a sort takes at least.
  static constexpr std::size_t kKeysPerSortThread = 64 * 1024;

  std::string_view lineAt(std::uint32_t index) const {
    if (shares_ == nullptr) return list_->line(static_cast<std::int32_t>(index));
    const TextLines& share = (*shares_)[index >> kShareShift];
    const TextLine& line = share.lines[index & ((1u << kShareShift) - 1)];
    return std::string_view(share.text).substr(line.offset, line.size);
  }
  std::string_view readingOf(const Keyed& keyed) const {
    return {lineAt(keyed.index).data(), keyed.readingSize};
  }

  // A stable sort: the lines of one reading keep their order. A merge sort,
  // since SKK's lines come in long runs, half of them backwards, which drive
  // a quicksort to its worst.
  //
  // A large table goes into buckets by its keys' first two bytes first (a
  // stable counting pass), whose shares of whole buckets are then sorted on
  // several threads: the order is the same, since a bucket holds keys of one
  // range of prefixes.
  void sort() {
    const auto less = [this](const Keyed& a, const Keyed& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      return CompareReadings(readingOf(a), readingOf(b)) < 0;
    };
    const std::size_t n = order_.size();
    const unsigned threads = WorkThreads(n, kKeysPerSortThread);
    if (threads == 1) {
      std::stable_sort(order_.begin(), order_.end(), less);
      return;
    }
    constexpr std::size_t kBuckets = 65536;
    const auto bucketOf = [](const Keyed& k) { return static_cast<std::size_t>(k.prefix >> 48); };
    std::vector<std::size_t> starts(kBuckets + 1, 0);
    for (const Keyed& k : order_) ++starts[bucketOf(k) + 1];
    for (std::size_t b = 0; b < kBuckets; ++b) starts[b + 1] += starts[b];
    {
      std::vector<Keyed> bucketed(n);
      std::vector<std::size_t> at(starts.begin(), starts.end() - 1);
      for (const Keyed& k : order_) bucketed[at[bucketOf(k)]++] = k;
      order_.swap(bucketed);
    }
    // Each thread takes whole buckets, about n / threads keys.
    std::vector<std::size_t> cut(threads + 1, kBuckets);
    cut[0] = 0;
    for (unsigned t = 1; t < threads; ++t) {
      const auto first = std::lower_bound(starts.begin() + static_cast<std::ptrdiff_t>(cut[t - 1]),
                                          starts.end() - 1, n * t / threads);
      cut[t] = static_cast<std::size_t>(first - starts.begin());
    }
    OnThreads(threads, [&](unsigned t) {
      for (std::size_t b = cut[t]; b < cut[t + 1]; ++b) {
        if (starts[b + 1] - starts[b] < 2) continue;
        std::stable_sort(order_.begin() + static_cast<std::ptrdiff_t>(starts[b]),
                         order_.begin() + static_cast<std::ptrdiff_t>(starts[b + 1]), less);
      }
    });
  }

  const std::vector<Keyed>& keys() const { return whole_ == nullptr ? order_ : whole_->order_; }

  void settle() {
    if (done()) return;
    const std::string_view before = headReading_;
    const std::vector<Keyed>& order = keys();
    if (order.empty()) {
      // The lines ahead of a sorted list lie scattered in memory.
      if (at_ + 16 < count_) __builtin_prefetch(list_->line(at_ + 16).data());
      headIndex_ = at_;
      head_ = list_->line(at_);
      headReading_ = LineReading(head_);
      step_ = at_ == 0 ? -1 : CompareReadings(before, headReading_);
      if (step_ > 0) outOfOrder_ = true;
    } else {
      // Sorted, the lines are read in no order of memory at all.
      const auto k = static_cast<std::size_t>(at_);
      if (k + 8 < order.size()) __builtin_prefetch(lineAt(order[k + 8].index).data());
      const Keyed& keyed = order[k];
      headIndex_ = static_cast<std::int32_t>(keyed.index);
      head_ = lineAt(keyed.index);
      headReading_ = head_.substr(0, keyed.readingSize);
      step_ = at_ == first_ || order[k - 1].prefix != keyed.prefix
                  ? -1
                  : CompareReadings(before, headReading_);
    }
  }

  const EntryList* list_ = nullptr;  // null: the lines of shares_
  const std::vector<TextLines>* shares_ = nullptr;
  std::int32_t count_;
  bool fromBase_;
  std::vector<Keyed> order_;       // empty: the list's own order
  const Source* whole_ = nullptr;  // the source whose order_ a share reads
  std::int32_t first_ = 0;
  std::int32_t at_ = 0;
  std::int32_t headIndex_ = 0;
  std::string_view head_;
  std::string_view headReading_;
  int step_ = -1;  // CompareReadings of the reading before and the head's
  bool outOfOrder_ = false;
};

// Walks the sources together, one reading at a time, the smallest first.
// line(text, fromBase, index) gets each line of a reading, the base's first,
// then end(reading).
template <typename SourceType>
class ReadingWalk {
 public:
  explicit ReadingWalk(std::vector<SourceType>& sources) : sources_(sources) {}

  // False when a source turned out not to be in reading order; what was
  // given so far is then to be thrown away.
  template <typename Line, typename End>
  bool run(Line&& line, End&& end) {
    while (true) {
      std::string_view reading;
      bool any = false;
      for (const SourceType& source : sources_) {
        if (source.done()) continue;
        const std::string_view r = source.headReading();
        if (!any || CompareReadings(r, reading) < 0) reading = r;
        any = true;
      }
      if (!any) return true;
      // The reading is a view into a head line, which stays where it is.
      for (SourceType& source : sources_) {
        if (source.done()) continue;
        const std::string_view head = source.headReading();
        if (head.data() != reading.data() && head != reading) continue;
        do {
          line(source.head(), source.fromBase(), source.headIndex());
          source.next();
        } while (!source.done() && source.sameAsBefore());
        if (source.outOfOrder()) return false;
      }
      end(reading);
    }
  }

 private:
  std::vector<SourceType>& sources_;
};

// The words of one reading as the walk meets them, and the counts.
class ReadingWords {
 public:
  void start() {
    first_ = {};
    haveFirst_ = false;
    rewrite_ = false;
    words_.clear();
  }

  void add(std::string_view line, bool fromBase, std::int32_t index, MergeResult& counts) {
    if (!haveFirst_) {
      firstIndex_ = index;
      addFirst(line, fromBase, counts);
      return;
    }
    // A second line of the base's is lost whatever it brings; a line of
    // another changes the entry only by a word it adds.
    if (fromBase) rewrite_ = true;
    ForEachWordField(line, [&](std::string_view word) {
      if (word.empty()) return;
      if (!words_.insert(word)) {
        if (fromBase) ++counts.duplicatesDropped;
        return;
      }
      rewrite_ = true;
      if (!fromBase) ++counts.wordsAdded;
    });
  }

  bool firstFromBase() const { return firstFromBase_; }
  std::int32_t firstIndex() const { return firstIndex_; }
  bool rewritten() const { return rewrite_; }

  // The reading's line: the first line as it was, or its words written anew.
  // Every line gets its TAB, which a save would give it anyway and which keeps
  // the result in reading order.
  std::string_view line(std::string_view reading, std::string& buffer) const {
    if (!rewrite_ && first_.size() != reading.size()) return first_;
    buffer.assign(reading);
    buffer += '\t';
    for (const std::string_view word : words_.words()) {
      buffer += word;
      buffer += '\t';
    }
    if (!words_.words().empty()) buffer.pop_back();
    return buffer;
  }

 private:
  void addFirst(std::string_view line, bool fromBase, MergeResult& counts) {
    first_ = line;
    haveFirst_ = true;
    firstFromBase_ = fromBase;
    std::int32_t distinct = 0;
    std::int32_t fields = 0;
    std::int32_t twice = 0;
    bool empty = false;
    ForEachWordField(line, [&](std::string_view word) {
      ++fields;
      if (word.empty()) {
        empty = true;
      } else if (words_.insert(word)) {
        ++distinct;
      } else {
        ++twice;
      }
    });
    if (fromBase) {
      counts.duplicatesDropped += twice;
      rewrite_ = twice > 0;
    } else {
      ++counts.readingsAdded;
      counts.wordsAdded += distinct;
      // "r TAB" is how a reading without words is stored, not an empty word.
      rewrite_ = twice > 0 || (empty && fields > 1) || (empty && distinct > 0);
    }
  }

  std::string_view first_;
  std::int32_t firstIndex_ = -1;
  bool haveFirst_ = false;
  bool firstFromBase_ = false;
  bool rewrite_ = false;
  WordSet words_;
};

// The lines of one reading as a diff's walk meets them, the base's first.
class DiffWords {
 public:
  void add(std::string_view entry, bool fromBase) {
    if (fromBase) {
      inBase_ = true;
    } else {
      inMine_ = true;
    }
    ForEachWordField(entry, [&](std::string_view word) {
      if (word.empty() || !known_.insert(word) || fromBase) return;
      words_ += '\t';
      words_ += word;
    });
  }

  // Whether mine has what base lacks for the reading: then its line is in
  // line. Ready for the next reading either way.
  bool lacking(std::string_view reading, std::string& line) {
    // A reading base lacks comes even without words.
    const bool lacks = inMine_ && (!inBase_ || !words_.empty());
    if (lacks) {
      line.assign(reading);
      line += words_.empty() ? std::string_view("\t") : std::string_view(words_);
    }
    known_.clear();
    words_.clear();
    inBase_ = inMine_ = false;
    return lacks;
  }

 private:
  WordSet known_;
  std::string words_;  // each after a TAB
  bool inBase_ = false;
  bool inMine_ = false;
};

}  // namespace

namespace {

// changes: whether to name the lines that changed, which the window needs
// for its undo and a merge into a file does not (every line of a dictionary
// taken in whole would be one).
MergeResult MergeSources(std::vector<Source>& sources, std::size_t bytes, std::size_t lines,
                         bool changes, bool& inOrder) {
  MergeResult result;
  EntryListBuilder merged(bytes, lines);
  ReadingWords words;
  std::string buffer;
  inOrder = ReadingWalk(sources).run(
      [&](std::string_view line, bool fromBase, std::int32_t index) {
        words.add(line, fromBase, index, result);
      },
      [&](std::string_view reading) {
        if (changes && (words.rewritten() || !words.firstFromBase())) {
          result.changes.push_back(
              {merged.count(), words.firstFromBase() ? words.firstIndex() : -1});
        }
        merged.add(words.line(reading, buffer));
        words.start();
      });
  // The sorts' tables go before the list is made of the lines.
  sources.clear();
  if (!inOrder) return {};
  result.entries = merged.finish();
  return result;
}

MergeResult Merge(const EntryList& base, const std::vector<const EntryList*>& others,
                  bool changes) {
  // What the merged text can take at most: every line once, with a TAB a
  // reading-only line gains and its line end. The builder holds exactly
  // that, which the result then keeps as its own.
  std::size_t bytes = 0;
  std::size_t lines = 0;
  std::vector<const EntryList*> lists{&base};
  lists.insert(lists.end(), others.begin(), others.end());
  for (const EntryList* list : lists) {
    for (std::int32_t i = 0; i < list->count(); ++i) bytes += list->line(i).size() + 2;
    lines += static_cast<std::size_t>(list->count());
  }
  // A list straight from a load is in reading order and is read as it is;
  // should one turn out not to be, every list is read through a sort.
  for (const bool sorted : {true, false}) {
    std::vector<Source> sources;
    sources.reserve(others.size() + 1);
    sources.emplace_back(base, true, sorted);
    for (const EntryList* other : others) sources.emplace_back(*other, false, sorted);
    bool inOrder = true;
    MergeResult result = MergeSources(sources, bytes, lines, changes, inOrder);
    if (inOrder) return result;
  }
  return {};  // not reached: sorted sources are in order
}

}  // namespace

MergeResult MergeEntries(const EntryList& base, const std::vector<const EntryList*>& others) {
  return Merge(base, others, true);
}

EntryList MergedEntries(const EntryList& base, const std::vector<const EntryList*>& others) {
  return std::move(Merge(base, others, false).entries);
}

namespace {

// Where the lines a merge writes anew are kept: blocks that never grow, so
// that the views into them stay valid.
class LineBlocks {
 public:
  explicit LineBlocks(std::vector<std::unique_ptr<char[]>>& blocks) : blocks_(blocks) {}

  std::string_view keep(std::string_view line) {
    if (line.empty()) return {};
    if (line.size() > room_) {
      const std::size_t size = std::max(kBlockBytes, line.size());
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
      at_ = blocks_.back().get();
      room_ = size;
    }
    std::memcpy(at_, line.data(), line.size());
    const std::string_view kept(at_, line.size());
    at_ += line.size();
    room_ -= line.size();
    return kept;
  }

 private:
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  std::vector<std::unique_ptr<char[]>>& blocks_;
  char* at_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace

namespace {

// Lines each thread of a pass over a list takes at least.
constexpr std::size_t kLinesPerBucketThread = 32 * 1024;
// Past this reading length one table of counts does for all threads.
constexpr std::uint32_t kLongestReadingForThreads = 1u << 12;
// Lines of all lists a part of a merge holds at most, but for the lines of
// one reading: enough to make a part worth a thread's turn, few enough that
// the parts in flight stay small beside the lists.
constexpr std::size_t kPartLines = 4096;

// The lines [begin, end) of a list's bucket of readings of one length, read
// in the bucket's order (reading order, the lines of one reading in list
// order) for ReadingWalk.
class BucketSource {
 public:
  BucketSource(const EntryList& list, const std::uint32_t* order, std::uint32_t begin,
               std::uint32_t end, std::uint32_t readingSize, bool fromBase)
      : list_(&list),
        order_(order),
        begin_(begin),
        end_(end),
        at_(begin),
        readingSize_(readingSize),
        fromBase_(fromBase) {
    settle();
  }

  bool fromBase() const { return fromBase_; }
  bool done() const { return at_ >= end_; }
  std::int32_t headIndex() const { return headIndex_; }
  std::string_view head() const { return head_; }
  std::string_view headReading() const { return headReading_; }
  bool sameAsBefore() const { return same_; }
  // The bucket was brought into order before the walk.
  static bool outOfOrder() { return false; }
  void next() {
    ++at_;
    settle();
  }

 private:
  void settle() {
    if (done()) return;
    // The lines of a bucket lie scattered in memory.
    if (at_ + 16 < end_) {
      __builtin_prefetch(list_->line(static_cast<std::int32_t>(order_[at_ + 16])).data());
    }
    const std::string_view before = headReading_;
    headIndex_ = static_cast<std::int32_t>(order_[at_]);
    head_ = list_->line(headIndex_);
    headReading_ = head_.substr(0, readingSize_);
    same_ = at_ != begin_ && (readingSize_ == 0 ||
                              std::memcmp(before.data(), headReading_.data(), readingSize_) == 0);
  }

  const EntryList* list_;
  const std::uint32_t* order_;
  std::uint32_t begin_, end_, at_;
  std::uint32_t readingSize_;
  bool fromBase_;
  std::int32_t headIndex_ = 0;
  std::string_view head_;
  std::string_view headReading_;
  bool same_ = false;
};

}  // namespace

// The list's line indices by the length of their readings, each bucket in
// reading order: a pass on shares of the list finds each reading's length
// and whether the list is in reading order (a load's is); the counts place
// the buckets, a second pass puts each index in its bucket in list order.
// Only a list found out of order has its buckets sorted.
MergeParts::Bucketed MergeParts::BucketOf(const EntryList& list, bool fromBase) {
  Bucketed bucketed;
  bucketed.list = &list;
  bucketed.fromBase = fromBase;
  const auto n = static_cast<std::size_t>(list.count());
  std::vector<std::uint32_t> sizes(n);
  unsigned threads = WorkThreads(n, kLinesPerBucketThread);
  const auto share = [n](unsigned t, unsigned of) {
    return std::pair{n * t / of, n * (t + 1) / of};
  };
  std::vector<std::uint32_t> longest(threads, 0);
  std::vector<char> ordered(threads, 1);
  OnThreads(threads, [&](unsigned t) {
    const auto [begin, end] = share(t, threads);
    std::uint32_t most = 0;
    bool inOrder = true;
    std::string_view before;
    for (std::size_t i = begin; i < end; ++i) {
      if (i + 16 < end) __builtin_prefetch(list.line(static_cast<std::int32_t>(i + 16)).data());
      const std::string_view reading = LineReading(list.line(static_cast<std::int32_t>(i)));
      if (i > begin && inOrder && CompareReadings(before, reading) > 0) inOrder = false;
      before = reading;
      // A line of the list is far shorter than 4 GiB.
      sizes[i] = static_cast<std::uint32_t>(reading.size());
      most = std::max(most, sizes[i]);
    }
    longest[t] = most;  // once: neighbouring counters would share a cache line
    ordered[t] = inOrder ? 1 : 0;
  });
  bool inOrder = std::all_of(ordered.begin(), ordered.end(), [](char c) { return c != 0; });
  // Where one share meets the next.
  for (unsigned t = 1; t < threads && inOrder; ++t) {
    const std::size_t at = share(t, threads).first;
    if (at == 0 || at >= n) continue;
    inOrder = CompareReadings(LineReading(list.line(static_cast<std::int32_t>(at - 1))),
                              LineReading(list.line(static_cast<std::int32_t>(at)))) <= 0;
  }
  const std::size_t buckets =
      static_cast<std::size_t>(n == 0 ? 0 : *std::max_element(longest.begin(), longest.end())) + 1;
  if (buckets > kLongestReadingForThreads) threads = 1;
  std::vector<std::vector<std::uint32_t>> place(threads, std::vector<std::uint32_t>(buckets, 0));
  OnThreads(threads, [&](unsigned t) {
    const auto [begin, end] = share(t, threads);
    for (std::size_t i = begin; i < end; ++i) ++place[t][sizes[i]];
  });
  bucketed.starts.assign(buckets + 1, 0);
  std::uint32_t at = 0;
  for (std::size_t size = 0; size < buckets; ++size) {
    bucketed.starts[size] = at;
    for (unsigned t = 0; t < threads; ++t) at += std::exchange(place[t][size], at);
  }
  bucketed.starts[buckets] = at;
  bucketed.order.resize(n);
  OnThreads(threads, [&](unsigned t) {
    const auto [begin, end] = share(t, threads);
    for (std::size_t i = begin; i < end; ++i) {
      bucketed.order[place[t][sizes[i]]++] = static_cast<std::uint32_t>(i);
    }
  });
  if (!inOrder) {
    // Readings of one length compare as their bytes; the sort is stable, so
    // the lines of one reading keep list order.
    for (std::size_t size = 1; size < buckets; ++size) {
      const auto first = bucketed.order.begin() + bucketed.starts[size];
      const auto last = bucketed.order.begin() + bucketed.starts[size + 1];
      std::stable_sort(first, last, [&](std::uint32_t a, std::uint32_t b) {
        return std::memcmp(list.line(static_cast<std::int32_t>(a)).data(),
                           list.line(static_cast<std::int32_t>(b)).data(), size) < 0;
      });
    }
  }
  return bucketed;
}

MergeParts::MergeParts(const EntryList& base, const std::vector<const EntryList*>& others)
    : MergeParts(base, others, false) {}

MergeParts MergeParts::Diff(const EntryList& base, const EntryList& mine) {
  return MergeParts(base, {&mine}, true);
}

MergeParts::MergeParts(const EntryList& base, const std::vector<const EntryList*>& others,
                       bool diff)
    : diff_(diff) {
  // The lists are bucketed one after another: each pass runs on threads of
  // its own already.
  sources_.push_back(BucketOf(base, true));
  for (const EntryList* other : others) sources_.push_back(BucketOf(*other, false));
  std::size_t buckets = 0;
  for (const Bucketed& source : sources_) buckets = std::max(buckets, source.starts.size() - 1);
  const std::size_t k = sources_.size();
  const auto bucket = [&](const Bucketed& source, std::size_t size) {
    if (size + 1 >= source.starts.size()) return std::pair<std::uint32_t, std::uint32_t>{0, 0};
    return std::pair{source.starts[size], source.starts[size + 1]};
  };
  // The longest readings first, as a save writes them.
  for (std::size_t size = buckets; size-- > 0;) {
    std::size_t total = 0;
    std::size_t largest = 0;
    std::size_t largestLines = 0;
    for (std::size_t s = 0; s < k; ++s) {
      const auto [first, last] = bucket(sources_[s], size);
      total += last - first;
      if (last - first > largestLines) {
        largest = s;
        largestLines = last - first;
      }
    }
    if (total == 0) continue;
    // Cut where the largest bucket's readings reach each pivot: every bucket
    // at the first line of a reading not below it, so that no reading is
    // split between parts.
    const std::size_t parts = (total + kPartLines - 1) / kPartLines;
    std::vector<std::uint32_t> from(k);
    for (std::size_t s = 0; s < k; ++s) from[s] = bucket(sources_[s], size).first;
    for (std::size_t p = 1; p <= parts; ++p) {
      std::vector<std::uint32_t> to(k);
      if (p == parts) {
        for (std::size_t s = 0; s < k; ++s) to[s] = bucket(sources_[s], size).second;
      } else {
        const Bucketed& big = sources_[largest];
        const std::uint32_t at =
            big.starts[size] + static_cast<std::uint32_t>(largestLines * p / parts);
        const char* pivot = big.list->line(static_cast<std::int32_t>(big.order[at])).data();
        for (std::size_t s = 0; s < k; ++s) {
          const Bucketed& source = sources_[s];
          const auto [first, last] = bucket(source, size);
          const auto begin = source.order.begin();
          to[s] = static_cast<std::uint32_t>(
              std::lower_bound(
                  begin + std::max(first, from[s]), begin + last, pivot,
                  [&](std::uint32_t line, const char* reading) {
                    return std::memcmp(source.list->line(static_cast<std::int32_t>(line)).data(),
                                       reading, size) < 0;
                  }) -
              begin);
        }
      }
      bool any = false;
      for (std::size_t s = 0; s < k; ++s) any = any || to[s] > from[s];
      if (any) {
        parts_.push_back({static_cast<std::uint32_t>(size), ranges_.size()});
        for (std::size_t s = 0; s < k; ++s) ranges_.push_back({from[s], to[s]});
      }
      from = std::move(to);
    }
  }
}

std::size_t MergeParts::count() const {
  return parts_.size();
}

void MergeParts::lines(std::size_t part,
                       const std::function<void(std::string_view line, bool anew)>& line) const {
  const Part& p = parts_.at(part);
  std::vector<BucketSource> sources;
  sources.reserve(sources_.size());
  for (std::size_t s = 0; s < sources_.size(); ++s) {
    const Bucketed& source = sources_[s];
    const auto [first, last] = ranges_[p.ranges + s];
    sources.emplace_back(*source.list, source.order.data(), first, last, p.readingSize,
                         source.fromBase);
  }
  if (diff_) {
    DiffWords words;
    std::string buffer;
    ReadingWalk(sources).run(
        [&](std::string_view head, bool fromBase, std::int32_t) { words.add(head, fromBase); },
        [&](std::string_view reading) {
          if (words.lacking(reading, buffer)) line(buffer, true);
        });
    return;
  }
  ReadingWords words;
  MergeResult counts;  // not asked for
  std::string buffer;
  ReadingWalk(sources).run([&](std::string_view head, bool fromBase,
                               std::int32_t index) { words.add(head, fromBase, index, counts); },
                           [&](std::string_view reading) {
                             const std::string_view merged = words.line(reading, buffer);
                             line(merged, merged.data() == buffer.data());
                             words.start();
                           });
}

void MergeParts::compose(std::size_t part, std::string_view lineBreak, std::string& text) const {
  lines(part, [&](std::string_view line, bool) {
    text += line;
    text += lineBreak;
  });
}

MergedSaveLines MergeForSave(const EntryList& base, const std::vector<const EntryList*>& others) {
  const MergeParts parts(base, others);
  MergedSaveLines result;
  LineBlocks blocks(result.written);
  for (std::size_t k = 0; k < parts.count(); ++k) {
    // A line written anew is in the walk's buffer, which the next reading
    // reuses; one kept as it was stays in its list.
    parts.lines(k, [&](std::string_view line, bool anew) {
      result.lines.push_back(anew ? blocks.keep(line) : line);
    });
  }
  return result;
}

namespace {

// Sorted lines each thread of a join's walk takes at least.
constexpr std::size_t kLinesPerWalkThread = 32 * 1024;

}  // namespace

EntryList JoinLines(const std::vector<TextLines>& shares) {
  std::size_t bytes = 0;
  for (const TextLines& share : shares) {
    // A line end each: a builder that grows copies its text.
    bytes += share.text.size() + share.lines.size();
  }
  const Source whole(shares, false);
  // The sorted lines are cut at reading starts, and each part walked on a
  // thread of its own: no reading lies in two parts, so the parts' lines one
  // after the other are what one walk gives.
  const unsigned threads =
      WorkThreads(static_cast<std::size_t>(whole.count()), kLinesPerWalkThread);
  std::vector<std::int32_t> cuts(threads + 1, whole.count());
  cuts[0] = 0;
  for (unsigned t = 1; t < threads; ++t) {
    const auto even =
        static_cast<std::int32_t>(static_cast<std::int64_t>(whole.count()) * t / threads);
    cuts[t] = whole.ReadingStartFrom(std::max(cuts[t - 1], even));
  }
  std::vector<EntryListBuilder> parts(threads);
  std::vector<std::exception_ptr> failures(threads);
  OnThreads(threads, [&](unsigned t) {
    try {
      std::vector<Source> part;
      part.emplace_back(whole, cuts[t], cuts[t + 1]);
      // A part's share of the bytes, with room for parts of longer lines.
      parts[t] = EntryListBuilder(bytes / threads + bytes / (4 * threads),
                                  static_cast<std::size_t>(cuts[t + 1] - cuts[t]));
      ReadingWords words;
      std::string buffer;
      MergeResult counts;  // a join tells none
      ReadingWalk(part).run([&](std::string_view line, bool fromBase,
                                std::int32_t index) { words.add(line, fromBase, index, counts); },
                            [&](std::string_view reading) {
                              parts[t].add(words.line(reading, buffer));
                              words.start();
                            });
    } catch (...) {
      failures[t] = std::current_exception();
    }
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return EntryListBuilder::Joined(parts);
}

EntryList DiffEntries(const EntryList& base, const EntryList& mine) {
  // As in Merge: the lists are taken to be in reading order, and read
  // through a sort should one turn out not to be.
  for (const bool sorted : {true, false}) {
    std::vector<Source> sources;
    sources.emplace_back(base, true, sorted);
    sources.emplace_back(mine, false, sorted);
    EntryListBuilder lacking;
    DiffWords words;
    std::string line;
    const bool inOrder = ReadingWalk(sources).run(
        [&](std::string_view entry, bool fromBase, std::int32_t) { words.add(entry, fromBase); },
        [&](std::string_view reading) {
          if (words.lacking(reading, line)) lacking.add(line);
        });
    if (inOrder) return lacking.finish();
  }
  return {};  // not reached: sorted sources are in order
}

}  // namespace yomiku::dictionary
