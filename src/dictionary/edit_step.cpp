/*
 * Records edits to an entry list as data, so that one step can be carried out, taken back and
 * carried out again. Each change copies its old and new text into one shared byte string and keeps
 * only offsets and sizes. Changes are made in the order they were added and undone in reverse, so
 * an index counts places in the list as the earlier changes leave it.
 */
#include "dictionary/edit_step.h"

#include <stdexcept>

namespace yomiku::dictionary {

// Must run while the list still holds the old line, which is copied here; the list itself is not
// changed.
EditStep EditStep::Replacing(const EntryList& list, std::int32_t index, std::string_view line) {
  EditStep step;
  step.replace(index, list.line(index), line);
  return step;
}

EditStep EditStep::Inserting(std::int32_t index, std::string_view line) {
  EditStep step;
  step.insert(index, line);
  return step;
}

EditStep EditStep::Removing(const EntryList& list, std::int32_t index) {
  EditStep step;
  step.remove(index, list.line(index));
  return step;
}

void EditStep::replace(std::int32_t index, std::string_view before, std::string_view after) {
  add(Kind::Replace, index, before, after);
}

void EditStep::insert(std::int32_t index, std::string_view line) {
  add(Kind::Insert, index, {}, line);
}

void EditStep::remove(std::int32_t index, std::string_view line) {
  add(Kind::Remove, index, line, {});
}

void EditStep::add(Kind kind, std::int32_t index, std::string_view before, std::string_view after) {
  // The list holds at most EntryList::kMaxBytes, so one step's texts fit in
  // 32-bit offsets unless it is a step no list could have made.
  if (before.size() + after.size() > EntryList::kMaxBytes - bytes_.size()) {
    throw std::length_error("edit step too large");
  }
  // With 10 bytes stored, replacing "ab" by "xyz" gives offset 10 and sizes 2 and 3; the next
  // change starts at 15.
  changes_.push_back({static_cast<std::uint32_t>(bytes_.size()),
                      static_cast<std::uint32_t>(before.size()),
                      static_cast<std::uint32_t>(after.size()), index, kind});
  bytes_.append(before);
  bytes_.append(after);
}

// The texts returned are views into bytes_, so adding another change can invalidate them. An index
// past the end throws.
EditStep::LineChange EditStep::change(std::size_t k) const {
  const Change& c = changes_.at(k);
  const std::string_view all(bytes_);
  return {c.kind, c.index, all.substr(c.offset, c.beforeSize),
          all.substr(c.offset + c.beforeSize, c.afterSize)};
}

void EditStep::make(EntryList& list, std::size_t k) const {
  const LineChange c = change(k);
  switch (c.kind) {
    case Kind::Replace:
      list.put(c.index, c.after);
      return;
    case Kind::Insert:
      list.insert(c.index, c.after);
      return;
    case Kind::Remove:
      list.remove(c.index);
      return;
  }
}

void EditStep::undo(EntryList& list, std::size_t k) const {
  const LineChange c = change(k);
  switch (c.kind) {
    case Kind::Replace:
      list.put(c.index, c.before);
      return;
    case Kind::Insert:
      list.remove(c.index);
      return;
    case Kind::Remove:
      list.insert(c.index, c.before);
      return;
  }
}

// If change 2 throws, changes 1 and 0 are undone, in that order, before the exception goes on.
void EditStep::apply(EntryList& list) const {
  std::size_t k = 0;
  try {
    for (; k < changes_.size(); ++k) make(list, k);
  } catch (...) {
    while (k-- > 0) undo(list, k);
    throw;
  }
}

void EditStep::revert(EntryList& list) const {
  std::size_t k = changes_.size();
  try {
    for (; k > 0; --k) undo(list, k - 1);
  } catch (...) {
    // k drops only after an undo succeeds, so the changes from k on are exactly those already
    // undone.
    for (; k < changes_.size(); ++k) make(list, k);
    throw;
  }
}

std::size_t EditStep::memoryBytes() const {
  // A string short enough to sit inside the object owns no heap block.
  const std::size_t text = bytes_.capacity() > std::string().capacity() ? bytes_.capacity() + 1 : 0;
  return sizeof(*this) + text + changes_.capacity() * sizeof(Change);
}

}  // namespace yomiku::dictionary
