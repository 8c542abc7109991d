#include "dictionary/save_order.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "jconvert/sjis_literal.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;

namespace {

// The lines of a sorted list lie scattered over its memory; asking for the
// line a little ahead hides most of the wait for each.
constexpr std::int32_t kAhead = 16;

// Marks an empty line, which has no bucket.
constexpr std::uint32_t kNoBucket = 0xFFFF'FFFFu;

// Bucket L holds the count of lines whose reading is L bytes long.
std::size_t GrowBuckets(std::vector<std::uint32_t>& buckets, std::size_t n) {
  buckets.resize(n);
  return n;
}

}  // namespace

// A counting sort: one pass reads each line for the length of its reading,
// the counts give each bucket its place in the output, and a second pass puts
// every line's view there. The lines themselves are copied only once, when
// the output is composed.
TStringListLB BuildSaveList(EntryList& list, const Logger& log) {
  const std::int32_t count = list.count();
  std::vector<std::uint32_t> readingLengths(static_cast<std::size_t>(count));
  // Bucket L gathers the lines whose reading is L bytes long; there are at
  // least two (0 and 1) and one more than the longest reading.
  std::vector<std::uint32_t> bucketSizes(2);
  for (std::int32_t i = 0; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(list.line(i + kAhead).data());
    const std::string_view line = list.line(i);
    if (line.empty()) {
      log(u8"空列が登録されていますが無視します"_sjis);
      readingLengths[static_cast<std::size_t>(i)] = kNoBucket;
      continue;
    }
    std::size_t length = line.find('\t');
    if (length == std::string_view::npos) {
      length = line.size();
      std::string withTab(line);
      withTab += '\t';
      list.put(i, withTab);
    }
    // A line of the list is far shorter than 4 GiB.
    readingLengths[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(length);
    if (length >= bucketSizes.size()) GrowBuckets(bucketSizes, length + 1);
    ++bucketSizes[length];
  }

  // Where each bucket's next line goes: the longest reading's bucket first.
  std::vector<std::uint32_t> next(bucketSizes.size());
  std::uint32_t lines = 0;
  for (std::size_t length = bucketSizes.size(); length-- > 0;) {
    next[length] = lines;
    lines += bucketSizes[length];
  }
  // Only now are the views taken: the TABs appended above may have moved the
  // list's storage.
  std::vector<std::string_view> output(lines);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t length = readingLengths[static_cast<std::size_t>(i)];
    if (length != kNoBucket) output[next[length]++] = list.line(i);
  }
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
