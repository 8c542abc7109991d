// Building a large entry list a line at a time: the lines go into one text
// that the list then takes as its own, instead of an arena that grows and
// is copied again with each doubling.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/entry_list.h"

namespace yomiku::dictionary {

class EntryListBuilder {
 public:
  // expectedBytes, expectedLines: about what the lines will take, for one
  // allocation each.
  explicit EntryListBuilder(std::size_t expectedBytes = 0, std::size_t expectedLines = 0) {
    text_.reserve(expectedBytes);
    sizes_.reserve(expectedLines);
  }

  std::int32_t count() const { return static_cast<std::int32_t>(sizes_.size()); }
  void add(std::string_view line) {
    text_ += line;
    text_ += '\n';
    sizes_.push_back(static_cast<std::uint32_t>(line.size()));
  }

  // The list of the lines added, in order; the builder is left empty. A line
  // holding a CR, an LF or a NUL (which no loaded line does) would split or
  // end the text; then the lines are added one by one instead.
  EntryList finish();

  // What one builder given the lines of parts, one part after the other,
  // would finish; the parts are left empty. The parts are copied into the
  // list's text on a thread each.
  static EntryList Joined(std::vector<EntryListBuilder>& parts);

 private:
  std::string text_;
  std::vector<std::uint32_t> sizes_;
};

}  // namespace yomiku::dictionary
