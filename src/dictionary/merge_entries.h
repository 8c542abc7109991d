// Merging dictionaries: every reading of all the lists, and for each reading
// its words in the order they are first met (the base's first), each word
// once. This is what users do after the system dictionary is regenerated:
// their own words go back in without disturbing the words already there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/entry_list.h"

namespace yomiku::dictionary {

// One entry line the merge wrote: its index in the result, and the index of
// the base's line it replaces, -1 for a reading the base did not have. Plain
// indices: a merge that brings a whole dictionary changes every line, and
// copies of them all would double what the merge costs.
struct MergeChange {
  std::int32_t index;
  std::int32_t baseIndex;
};

struct MergeResult {
  // Every reading once, in reading order (as a load would sort them).
  EntryList entries;
  std::int32_t readingsAdded = 0;
  std::int32_t wordsAdded = 0;
  // Words the base held twice for one reading; the merged line keeps the
  // first.
  std::int32_t duplicatesDropped = 0;
  // The lines that differ from the base, in reading order. A base line that
  // gains nothing and holds no word twice stays byte for byte as it was
  // (a reading-only line gets its TAB, as a save gives it, without counting
  // as a change).
  std::vector<MergeChange> changes;
};

// A word is a non-empty field after the reading (fields are separated by
// TABs); empty fields hold nothing, so a line the merge writes has none. The
// lists may be in any order and may hold a reading on several lines; the
// lines of one reading count in list order. The lists must stay unchanged
// while this runs; the result owns its bytes.
MergeResult MergeEntries(const EntryList& base, const std::vector<const EntryList*>& others);

// MergeEntries(base, others).entries alone: a merge into a file needs
// neither the counts nor the changed lines.
EntryList MergedEntries(const EntryList& base, const std::vector<const EntryList*>& others);

// The lines of MergedEntries(base, others) in the order a save writes them
// (BuildSaveList's: by reading length, the longest first, each length in
// reading order), each with its TAB. A line that stays as it was is a view
// into its list; the lines the merge writes anew are held here. A merge
// written straight to a file needs no merged list: neither its copy of every
// line nor the pass that orders it for the save. The lists must stay alive
// and unchanged while the lines are used.
struct MergedSaveLines {
  std::vector<std::string_view> lines;
  // The lines written anew, in blocks that never grow once the views are
  // taken.
  std::vector<std::unique_ptr<char[]>> written;
};
MergedSaveLines MergeForSave(const EntryList& base, const std::vector<const EntryList*>& others);

// The lines of MergeForSave(base, others) a part at a time, for a merge
// written out as it is made: each list's lines are bucketed by the length of
// their readings (all lines of a reading fall into one bucket), and the
// buckets of one length, longest first, are cut at readings into parts of a
// few thousand lines. The parts one after another give MergeForSave's lines;
// each part is walked on its own, so several may be walked at once on
// different threads. Lists found out of reading order have their buckets
// sorted, before any part is walked. The lists must stay alive and unchanged
// while this lives.
class MergeParts {
 public:
  MergeParts(const EntryList& base, const std::vector<const EntryList*>& others);
  // The same parts for DiffEntries(base, mine): the parts' lines one after
  // another are its lines in the order a save writes them.
  static MergeParts Diff(const EntryList& base, const EntryList& mine);

  // At least one part when any list has a line.
  std::size_t count() const;
  // Calls line(view, anew) for each merged line of the part, in order: a
  // line kept as it was is a view into its list; one written anew (anew) is
  // valid only during the call.
  void lines(std::size_t part,
             const std::function<void(std::string_view line, bool anew)>& line) const;
  // The part's lines, each followed by lineBreak, appended to text.
  void compose(std::size_t part, std::string_view lineBreak, std::string& text) const;

 private:
  struct Bucketed {
    const EntryList* list = nullptr;
    bool fromBase = false;
    std::vector<std::uint32_t> order;   // line indices, bucket after bucket
    std::vector<std::uint32_t> starts;  // bucket L is order[starts[L], starts[L + 1])
  };
  struct Part {
    std::uint32_t readingSize;
    std::size_t ranges;  // its first range in ranges_, one for each source
  };
  static Bucketed BucketOf(const EntryList& list, bool fromBase);
  MergeParts(const EntryList& base, const std::vector<const EntryList*>& others, bool diff);

  bool diff_ = false;

  std::vector<Bucketed> sources_;  // the base's first
  std::vector<Part> parts_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;  // into a source's order
};

// One line of a text: where it starts, its bytes and its reading's (the
// bytes before its first TAB).
struct TextLine {
  std::uint32_t offset;
  std::uint32_t size;
  std::uint32_t readingSize;
};

// Lines made one after another in one text, each found by its place.
struct TextLines {
  std::string text;
  std::vector<TextLine> lines;
};

// The lines of the shares (at most eight), the first share's first, in any
// order of readings, joined as MergeEntries joins the lines of one list into
// an empty base: MergeEntries({}, {&list}).entries for the list of those
// lines. For a large list built from lines made on several threads, without
// a list of them in between.
EntryList JoinLines(const std::vector<TextLines>& shares);

// The readings and words of mine that base lacks, one line per reading in
// reading order: a reading base does not have comes with all its words (or
// alone when it has none), a reading base has comes with only the words base
// lacks, or not at all. Merging the result into base gives back every word of
// mine.
EntryList DiffEntries(const EntryList& base, const EntryList& mine);

}  // namespace yomiku::dictionary
