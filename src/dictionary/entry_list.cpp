#include "dictionary/entry_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "dictionary/line_sort.h"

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
  arena_.shrink_to_fit();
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

void EntryList::adoptText(std::string&& text) {
  if (const void* nul = std::memchr(text.data(), 0, text.size())) {
    text.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
  }
  if (text.size() > kMaxBytes) throw std::length_error("entry list too large");

  // Count the line ends first so that the table is allocated once; two plain
  // counts vectorise where one count of either byte does not.
  const std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                                                      std::count(text.begin(), text.end(), '\r'));
  // Indices are 32-bit signed, as the rest of the program counts lines.
  if (breaks >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("entry list too large");
  }
  std::vector<Span> spans;
  spans.reserve(breaks + 1);

  // The text itself becomes the arena; the line ends stay in it unused.
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  while (p < end) {
    const char* q = p;
    while (q < end && *q != '\n' && *q != '\r') ++q;
    spans.push_back({static_cast<std::uint32_t>(p - begin), static_cast<std::uint32_t>(q - p)});
    if (q == end) break;
    p = (*q == '\r' && q + 1 < end && q[1] == '\n') ? q + 2 : q + 1;
  }

  arena_ = std::move(text);
  spans_ = std::move(spans);
  garbage_ = arena_.size();
  for (const Span& s : spans_) garbage_ -= s.size;
  modified_ = true;
}

void EntryList::sort() {
  if (spans_.size() >= 2) modified_ = true;
  SortLineSpans(arena_.data(), spans_);
}

std::size_t EntryList::memoryBytes() const {
  return sizeof(*this) + arena_.capacity() + spans_.capacity() * sizeof(Span);
}

}  // namespace yomiku::dictionary
