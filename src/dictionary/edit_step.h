// One edit of the entry list, kept as the lines it changed so that it can be
// taken back and made again. A step holds those lines and nothing more, never
// a copy of the list: a history of thousands of edits costs what the edited
// lines do.
//
// A step is a sequence of changes, each at an index of the list as the
// changes before it in the same step leave it: a line put in place of
// another, a line inserted, a line removed. apply makes them in order; revert
// takes them back, the last first, and gives every line its exact bytes
// again. Each expects the list as the other left it. The TAB that a save
// appends to a reading-only line does not upset that: a step puts whole lines
// and looks at no line's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/entry_list.h"

namespace yomiku::dictionary {

class EditStep {
 public:
  enum class Kind : std::uint8_t { Replace, Insert, Remove };

  struct LineChange {
    Kind kind;
    std::int32_t index;
    std::string_view before;  // empty for Insert
    std::string_view after;   // empty for Remove
  };

  // A step of one change of list as it stands; index must be a line of list
  // (Inserting: 0 to count).
  static EditStep Replacing(const EntryList& list, std::int32_t index, std::string_view line);
  static EditStep Inserting(std::int32_t index, std::string_view line);
  static EditStep Removing(const EntryList& list, std::int32_t index);

  // Appends one change; index and before as the step's earlier changes leave
  // the list.
  void replace(std::int32_t index, std::string_view before, std::string_view after);
  void insert(std::int32_t index, std::string_view line);
  void remove(std::int32_t index, std::string_view line);

  // Makes the changes, or takes them back. If one of them fails (an index
  // outside the list, a list grown too large), those already made are taken
  // back before the error leaves, so the list is as it was.
  void apply(EntryList& list) const;
  void revert(EntryList& list) const;

  std::size_t size() const { return changes_.size(); }
  bool empty() const { return changes_.empty(); }
  // The k-th change; its texts stay valid until the step changes.
  LineChange change(std::size_t k) const;

  // Bytes of memory the step holds, itself included.
  std::size_t memoryBytes() const;

 private:
  // The texts live one after another in bytes_, the lines before and after
  // of each change, so that a step of one change costs two allocations.
  struct Change {
    std::uint32_t offset;
    std::uint32_t beforeSize;
    std::uint32_t afterSize;
    std::int32_t index;
    Kind kind;
  };

  void add(Kind kind, std::int32_t index, std::string_view before, std::string_view after);
  void make(EntryList& list, std::size_t k) const;
  void undo(EntryList& list, std::size_t k) const;

  std::string bytes_;
  std::vector<Change> changes_;
};

}  // namespace yomiku::dictionary
