// Merge and diff on two dictionaries made of the fuzzer's bytes (split at the
// first 0xFF): nothing may crash, the result must be in reading order with
// each reading once, and no word of either input may be lost.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "dictionary/load_dictionary.h"
#include "dictionary/merge_entries.h"
#include "dictionary/reading_order.h"
#include "dictionary/save_order.h"
#include "fuzz_check.h"

namespace dict = yomiku::dictionary;

using yomiku::fuzz::Check;

namespace {

using Words = std::set<std::pair<std::string, std::string>>;

// Every (reading, word) of a list; empty words hold nothing.
Words WordsOf(const dict::EntryList& list) {
  Words words;
  for (std::int32_t i = 0; i < list.count(); ++i) {
    const std::string_view line = list.line(i);
    const std::string reading(dict::ReadingOf(line));
    std::size_t tab = line.find('\t');
    while (tab != std::string_view::npos) {
      const std::size_t next = line.find('\t', tab + 1);
      const std::string_view word =
          line.substr(tab + 1, next == line.npos ? line.npos : next - tab - 1);
      if (!word.empty()) words.emplace(reading, word);
      tab = next;
    }
  }
  return words;
}

// The merge for a file gives the lines a save of the merged list writes, in
// the same order.
void CheckForSave(const dict::EntryList& base, const dict::EntryList& other) {
  dict::EntryList merged = dict::MergedEntries(base, {&other});
  const dict::TStringListLB saved = dict::BuildSaveList(merged, nullptr);
  const dict::MergedSaveLines forSave = dict::MergeForSave(base, {&other});
  Check(forSave.lines.size() == static_cast<std::size_t>(saved.count()));
  for (std::int32_t i = 0; i < saved.count(); ++i) {
    Check(forSave.lines[static_cast<std::size_t>(i)] == saved.line(i));
  }
}

// So does the diff.
void CheckDiffForSave(const dict::EntryList& base, const dict::EntryList& mine) {
  dict::EntryList lacking = dict::DiffEntries(base, mine);
  const dict::TStringListLB saved = dict::BuildSaveList(lacking, nullptr);
  const dict::MergeParts parts = dict::MergeParts::Diff(base, mine);
  std::int32_t i = 0;
  for (std::size_t k = 0; k < parts.count(); ++k) {
    parts.lines(k, [&](std::string_view line, bool) {
      Check(i < saved.count() && line == saved.line(i));
      ++i;
    });
  }
  Check(i == saved.count());
}

void CheckOrdered(const dict::EntryList& list) {
  for (std::int32_t i = 1; i < list.count(); ++i) {
    Check(dict::CompareLines(list.line(i - 1), list.line(i)) < 0);
    Check(dict::ReadingOf(list.line(i - 1)) != dict::ReadingOf(list.line(i)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = yomiku::fuzz::AsText(data, size);
  const std::size_t split = std::min(text.find('\xFF'), text.size());
  // A load refuses binary text and a file with more characters beyond
  // Shift_JIS than there are codes; nothing is merged then.
  dict::EntryList base, other;
  try {
    base = dict::LoadDictionary(std::string(text.substr(0, split)), nullptr, nullptr).entries;
    other = dict::LoadDictionary(std::string(text.substr(std::min(split + 1, text.size()))),
                                 nullptr, nullptr)
                .entries;
  } catch (const dict::RefusedFile&) {
    return 0;
  } catch (const dict::CharTableFull&) {
    return 0;
  }

  const dict::MergeResult merged = dict::MergeEntries(base, {&other});
  CheckOrdered(merged.entries);
  Words all = WordsOf(base);
  const Words otherWords = WordsOf(other);
  all.insert(otherWords.begin(), otherWords.end());
  Check(WordsOf(merged.entries) == all);
  for (const dict::MergeChange& change : merged.changes) {
    Check(change.index >= 0 && change.index < merged.entries.count());
    Check(change.baseIndex >= -1 && change.baseIndex < base.count());
  }

  CheckForSave(base, other);
  // The second part's lines as they stand, in no order: read through a sort.
  dict::EntryList unsorted;
  unsorted.setText(text.substr(std::min(split + 1, text.size())));
  CheckForSave(base, unsorted);
  CheckDiffForSave(base, other);
  CheckDiffForSave(base, unsorted);

  const dict::EntryList lacking = dict::DiffEntries(base, other);
  CheckOrdered(lacking);
  const dict::MergeResult restored = dict::MergeEntries(base, {&lacking});
  Check(WordsOf(restored.entries) == all);
  return 0;
}
