#include "dictionary/save_order.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/on_threads.h"
#include "jconvert/sjis_literal.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;

namespace {

// The lines of a sorted list lie scattered over its memory; asking for the
// line a little ahead hides most of the wait for each.
constexpr std::int32_t kAhead = 16;

// Marks an empty line, which has no bucket, and a line that has no TAB yet.
constexpr std::uint32_t kNoBucket = 0xFFFF'FFFFu;
constexpr std::uint32_t kNeedsTab = 0xFFFF'FFFEu;

// Lines for each thread of a pass: a thread must save more than it costs to
// start.
constexpr std::size_t kLinesPerThread = std::size_t{1} << 15;
// Each thread counts into a table as long as the longest reading; past this
// length one table does for all.
constexpr std::uint32_t kLongestReadingForThreads = 1u << 12;

}  // namespace

// A counting sort: one pass reads each line for the length of its reading,
// the counts give each bucket its place in the output, and a second pass puts
// every line's view there. Both passes run on shares of the list, each
// thread counting and placing its own share, so that the lines keep list
// order within a bucket. The lines themselves are copied only once, when the
// output is composed.
std::vector<std::uint32_t> SaveOrderOf(EntryList& list, const Logger& log) {
  const std::int32_t count = list.count();
  const auto n = static_cast<std::size_t>(count);
  std::vector<std::uint32_t> readingLengths(n);
  unsigned threads = WorkThreads(n, kLinesPerThread);
  const auto share = [n](unsigned t, unsigned of) {
    return std::pair{n * t / of, n * (t + 1) / of};
  };
  std::vector<std::uint32_t> longest(threads, 0);
  std::vector<std::vector<std::int32_t>> odd(threads);  // empty, or no TAB
  OnThreads(threads, [&](unsigned t) {
    const auto [begin, end] = share(t, threads);
    std::uint32_t most = 0;
    for (std::size_t i = begin; i < end; ++i) {
      if (i + kAhead < end) {
        __builtin_prefetch(list.line(static_cast<std::int32_t>(i + kAhead)).data());
      }
      const std::string_view line = list.line(static_cast<std::int32_t>(i));
      const std::size_t tab = line.find('\t');
      std::uint32_t& length = readingLengths[i];
      if (line.empty() || tab == std::string_view::npos) {
        length = line.empty() ? kNoBucket : kNeedsTab;
        odd[t].push_back(static_cast<std::int32_t>(i));
        continue;
      }
      // A line of the list is far shorter than 4 GiB.
      length = static_cast<std::uint32_t>(tab);
      most = std::max(most, length);
    }
    longest[t] = most;  // once: neighbouring counters would share a cache line
  });
  // In list order, as one pass would: the message for each empty line, the
  // TAB for each line without one.
  for (unsigned t = 0; t < threads; ++t) {
    for (const std::int32_t i : odd[t]) {
      std::uint32_t& length = readingLengths[static_cast<std::size_t>(i)];
      if (length == kNoBucket) {
        if (log) log(u8"空列が登録されていますが無視します"_sjis);
        continue;
      }
      std::string withTab(list.line(i));
      length = static_cast<std::uint32_t>(withTab.size());
      withTab += '\t';
      list.put(i, withTab);
      longest[t] = std::max(longest[t], length);
    }
  }
  // Bucket L gathers the lines whose reading is L bytes long; there are at
  // least two (0 and 1) and one more than the longest reading.
  const std::size_t buckets =
      std::max<std::size_t>(2, *std::max_element(longest.begin(), longest.end()) + 1);
  if (buckets > kLongestReadingForThreads) threads = 1;
  std::vector<std::vector<std::uint32_t>> next(threads, std::vector<std::uint32_t>(buckets));
  OnThreads(threads, [&](unsigned t) {
    const auto [begin, end] = share(t, threads);
    std::vector<std::uint32_t>& counts = next[t];
    for (std::size_t i = begin; i < end; ++i) {
      if (readingLengths[i] != kNoBucket) ++counts[readingLengths[i]];
    }
  });
  // Where each thread's next line of each bucket goes: the longest reading's
  // bucket first, and within a bucket the shares in list order.
  std::uint32_t lines = 0;
  for (std::size_t length = buckets; length-- > 0;) {
    for (unsigned t = 0; t < threads; ++t) lines += std::exchange(next[t][length], lines);
  }
  std::vector<std::uint32_t> output(lines);
  OnThreads(threads, [&](unsigned t) {
    const auto [begin, end] = share(t, threads);
    std::vector<std::uint32_t>& place = next[t];
    for (std::size_t i = begin; i < end; ++i) {
      const std::uint32_t length = readingLengths[i];
      if (length != kNoBucket) output[place[length]++] = static_cast<std::uint32_t>(i);
    }
  });
  return output;
}

TStringListLB BuildSaveList(EntryList& list, const Logger& log) {
  const std::vector<std::uint32_t> order = SaveOrderOf(list, log);
  // Only now are the views taken: the TABs SaveOrderOf appends may have
  // moved the list's storage.
  std::vector<std::string_view> output(order.size());
  const unsigned threads = WorkThreads(order.size(), kLinesPerThread);
  OnThreads(threads, [&](unsigned t) {
    const std::size_t begin = order.size() * t / threads;
    const std::size_t end = order.size() * (t + 1) / threads;
    for (std::size_t k = begin; k < end; ++k) {
      output[k] = list.line(static_cast<std::int32_t>(order[k]));
    }
  });
  return TStringListLB::Borrowing(std::move(output));
}

std::string BackupFileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  const std::size_t stemEnd = dot == std::string_view::npos || dot < nameStart ? path.size() : dot;
  std::string out(path.substr(0, stemEnd));
  out += ".bak";
  return out;
}

std::filesystem::path BackupFileName(const std::filesystem::path& path) {
  return BackupFileName(std::string_view(path.native()));
}

}  // namespace yomiku::dictionary
