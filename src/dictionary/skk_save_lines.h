// An SKK dictionary made straight into the lines a save writes. A dictionary
// that goes to a file as it is (yomiku-dict from-skk of one file) needs
// neither the joined entry list nor a save list ordered from it: the lines
// are sorted once, into the save's order, and the entry lines are written
// over the SKK lines in the text's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yomiku::dictionary {

// A line's sort key while the lines are sorted, its view once they are:
// both 16 bytes, so that the lines take no memory beyond their keys'.
struct SkkLineSlot {
  std::uint64_t high;
  std::uint32_t offset;
  std::uint32_t size;
};

struct SkkSaveLines {
  // The SKK text, its entry lines written over its lines. Held apart, so
  // that the lines' views stay valid when this moves.
  std::unique_ptr<std::string> text;
  // The lines written anew: a reading's lines joined, or a line whose words
  // were held once each.
  std::vector<std::unique_ptr<char[]>> written;
  // Each reading's line once, with its TAB, in the order BuildSaveList gives
  // (by reading length, the longest first, each length in reading order):
  // the parts' lines one after the other, part k's in parts[k][0, counts[k]).
  std::vector<std::vector<SkkLineSlot>> parts;
  std::vector<std::size_t> counts;

  // Line k of part (k < counts[part]).
  std::string_view line(std::size_t part, std::size_t k) const;
  std::size_t count() const;
  // Every line, in order: for a writer that wants them in one list. Views
  // into this, so not to be had of a temporary.
  std::vector<std::string_view> lines() const&;
  std::vector<std::string_view> lines() && = delete;
};

// The lines BuildSaveList gives of EntriesOfSkk(text), made on the machine's
// cores: on threads threads (0: as many as the text is worth, which is what
// to give outside tests). Throws std::length_error for a text too large for
// an entry list.
SkkSaveLines SkkTextToSaveLines(std::string text, unsigned threads = 0);

}  // namespace yomiku::dictionary
