// An SKK dictionary made straight into the lines a save writes. A dictionary
// that goes to a file as it is (yomiku-dict from-skk of one file) needs
// neither the joined entry list nor a save list ordered from it: the lines
// are sorted once, into the save's order, and the entry lines are written
// over the SKK lines in the text's own bytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yomiku::dictionary {

struct SkkSaveLines {
  // The SKK text, its entry lines written over its lines. Held apart, so
  // that the lines' views stay valid when this moves.
  std::unique_ptr<std::string> text;
  // The lines written anew: a reading's lines joined, or a line whose words
  // were held once each.
  std::vector<std::unique_ptr<char[]>> written;
  // Each reading's line once, with its TAB, in the order BuildSaveList gives
  // (by reading length, the longest first, each length in reading order).
  std::vector<std::string_view> lines;
};

// The lines BuildSaveList gives of EntriesOfSkk(text), made on the machine's
// cores: on threads threads (0: as many as the text is worth, which is what
// to give outside tests). Throws std::length_error for a text too large for
// an entry list.
SkkSaveLines SkkTextToSaveLines(std::string text, unsigned threads = 0);

}  // namespace yomiku::dictionary
