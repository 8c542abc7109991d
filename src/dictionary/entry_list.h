// The whole dictionary in memory: an ordered list of entry lines (a reading,
// then a TAB before each word), Shift_JIS bytes, duplicates allowed.
//
// The lines live in one byte arena and the list holds only their places in it,
// so that a dictionary of a few hundred thousand lines costs little more than
// its file and sorts without moving text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/line_sort.h"
#include "platform/text_buffer.h"

namespace yomiku::dictionary {

class EntryList {
 public:
  // Largest text the list can hold; setText of a longer one throws
  // std::length_error so that the caller can say the file is too large.
  static constexpr std::size_t kMaxBytes = 0xFFFF'FFF0u;

  std::int32_t count() const { return static_cast<std::int32_t>(spans_.size()); }
  bool empty() const { return spans_.empty(); }

  // The line at index i (0 <= i < count). The view stays valid until the list
  // changes.
  std::string_view line(std::int32_t i) const;

  void put(std::int32_t i, std::string_view text);
  void add(std::string_view text);
  void insert(std::int32_t i, std::string_view text);
  void remove(std::int32_t i);
  void clear();

  // Replaces every line by the lines of text: a line ends at CR LF, CR or LF in
  // any mix (LF CR is two ends with an empty line between), a final line end
  // adds no empty line, and the first NUL ends the text.
  void setText(std::string_view text);
  // The same, taking the text's storage as its own.
  void adoptText(platform::TextBuffer&& text);

  // Brings the list into reading order (see CompareLines). When firstMeet is
  // given, sets it to the first index whose line meets the one before it
  // (LinesMeet), or to count(): where the check after a load has work.
  void sort(std::size_t* firstMeet = nullptr);
  // What sort sets firstMeet to, for a list that is in order already.
  std::size_t firstMeet() const;

  // Bytes of memory the list holds: its arena and its table of lines.
  std::size_t memoryBytes() const;

  // Whether the list was changed since it was last marked unmodified, which
  // whoever loads or saves it does. Every change above marks it, so that no
  // command can change the dictionary and leave it looking saved.
  bool modified() const { return modified_; }
  void setModified(bool on) { modified_ = on; }

 private:
  using Span = LineSpan;

  Span store(std::string_view text);
  void checkRoomForOneMore() const;
  void release(Span span) { garbage_ += span.size; }
  void compactIfWasteful();
  std::string_view view(Span s) const { return {arena_.data() + s.offset, s.size}; }

  platform::TextBuffer arena_;
  SpanTable spans_;
  std::size_t garbage_ = 0;  // arena bytes no line refers to any more
  bool modified_ = false;
};

}  // namespace yomiku::dictionary
