#include "dictionary/save_order.h"

#include <cstdint>
#include <vector>

#include "jconvert/sjis_literal.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;

namespace {

// Bucket L holds, in list order, the indices of the lines whose reading is L
// bytes long.
using Buckets = std::vector<std::vector<std::int32_t>>;

std::int32_t GrowBuckets(Buckets& buckets, std::int32_t n) {
  buckets.resize(static_cast<std::size_t>(n));
  return n;
}

void FreeBuckets(Buckets& buckets, std::int32_t high) {
  for (std::int32_t i = 0; i <= high; ++i) Buckets::value_type().swap(buckets[i]);
}

// The lines of a sorted list lie scattered over its memory; asking for the
// line a little ahead hides most of the wait for each.
constexpr std::size_t kAhead = 16;
void Prefetch(const EntryList& list, std::int32_t i) {
  __builtin_prefetch(list.line(i).data());
}

}  // namespace

TStringListLB BuildSaveList(EntryList& list, const Logger& log) {
  Buckets buckets(2);
  std::int32_t high = 1;
  std::size_t bytes = 0;
  std::size_t lines = 0;
  const std::int32_t count = list.count();
  for (std::int32_t i = 0; i < count; ++i) {
    if (i + static_cast<std::int32_t>(kAhead) < count) Prefetch(list, i + kAhead);
    const std::string_view line = list.line(i);
    if (line.empty()) {
      log(u8"空列が登録されていますが無視します"_sjis);
      continue;
    }
    const std::size_t tab = line.find('\t');
    const std::size_t readingLength = tab == std::string_view::npos ? line.size() : tab;
    if (tab == std::string_view::npos) {
      std::string withTab(line);
      withTab += '\t';
      list.put(i, withTab);
    }
    // The list holds far less than 2 GiB, so a reading's length fits.
    const auto length = static_cast<std::int32_t>(readingLength);
    if (length > high) high = GrowBuckets(buckets, length + 1) - 1;
    buckets[static_cast<std::size_t>(length)].push_back(i);
    bytes += list.line(i).size();
    ++lines;
  }

  TStringListLB output;
  output.reserve(lines, bytes);
  for (std::int32_t length = high; length >= 0; --length) {
    const auto& bucket = buckets[static_cast<std::size_t>(length)];
    for (std::size_t k = 0; k < bucket.size(); ++k) {
      if (k + kAhead < bucket.size()) Prefetch(list, bucket[k + kAhead]);
      output.add(list.line(bucket[k]));
    }
  }
  FreeBuckets(buckets, high);
  return output;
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
