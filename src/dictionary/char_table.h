// The characters of the loaded dictionary that Shift_JIS has no code of its
// own for, each given a free two-byte code while the dictionary is loaded, and
// the doubly mapped codes that stand for their second form in this file.
//
// The entry list holds Shift_JIS only, so that the reading order, lookup and
// save order work on the same bytes whatever the file's code. A character
// beyond Shift_JIS (an emoji, a JIS X 0213 kanji, EUC-JP's three-byte 0x8F
// characters, a byte of a broken sequence) gets a code that neither JIS X 0208
// nor the Windows code page uses (the user-defined area F040-F9FC first) and
// that the file itself does not use, and the writer gives each back as it was
// read. With no such character the table is empty and holds no memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace yomiku::dictionary {

class CharTable {
 public:
  // What a code can stand for: a Unicode code point, or one of these tagged
  // values for what Unicode cannot carry back byte for byte.
  static constexpr char32_t kEucTag = 0x0100'0000;  // | b2 << 8 | b3 of 0x8F b2 b3
  static constexpr char32_t kRawTag = 0x0200'0000;  // | a byte outside any sequence
  static constexpr char32_t kTagMask = 0xFF00'0000;

  // Every free code there is, in the order they are given out.
  static std::size_t capacity();
  // Whether code is one that the table may give out (the IBM extensions
  // included).
  static bool isFreeCode(std::uint16_t code);

  // Lets the table give out, after every other free code, the IBM extension
  // codes FA40-FC4B: for a file in EUC-JP, which cannot write them, so that
  // they are never the file's own. A dictionary of JIS X 0213 in EUC-JP uses
  // many of the unassigned codes itself for plane 1.
  void allowIbmExtensionCodes() { ibmCodes_ = true; }
  // Codes this table can give out, those the file uses itself included.
  std::size_t codesInAll() const;

  bool empty() const { return byChar_.empty(); }
  std::size_t size() const { return byChar_.size(); }

  // The character code stands for in this dictionary; 0 when it has its usual
  // one (SjisCodeToUnicode).
  char32_t characterOf(std::uint16_t code) const { return byCode_.empty() ? 0 : byCode_[code]; }
  // The code this dictionary gave c; nothing when it gave none.
  std::optional<std::uint16_t> codeOf(char32_t c) const;

  // Gives c (which has no code yet) the next free code that the file does not
  // use; nothing when none is left.
  std::optional<std::uint16_t> assign(char32_t c);
  // Lets the doubly mapped code stand for its second form c.
  void setCharacter(std::uint16_t code, char32_t c);
  // Keeps code, which the file uses itself, from being given out.
  void reserve(std::uint16_t code);

  // Every code that stands for a character of its own here, with it: the
  // codes given out and the doubly mapped codes set to their second form.
  std::vector<std::pair<std::uint16_t, char32_t>> entries() const;
  // Puts entries in place of every entry; what is reserved and given out
  // stays as it is.
  void replaceEntries(const std::vector<std::pair<std::uint16_t, char32_t>>& entries);

  // What one change gave out beyond an earlier state of the table (taking
  // in another dictionary), so that undo can take it back and redo make it
  // again with the same codes, which the changed lines hold.
  struct Addition {
    std::vector<std::pair<std::uint16_t, char32_t>> entries;
    std::size_t nextFreeBefore = 0;
    std::size_t nextFreeAfter = 0;
  };
  // What this table holds beyond before, a copy it grew from.
  Addition additionSince(const CharTable& before) const;
  // Takes the addition's characters out. When no code was given out since,
  // the codes it took are given out again next: the table is as it was
  // before, and a later character gets the code it would have had.
  void takeBack(const Addition& addition);
  // Puts the addition's characters back at their codes. A code given out
  // meanwhile to another character, and another code given meanwhile to one
  // of them, are given up: nothing made since the take-back uses them, as
  // any new edit drops the redo that calls this.
  void makeAgain(const Addition& addition);

  // Which characters typed into the dictionary that Shift_JIS lacks may get a
  // code: those the file's own code can store.
  enum class Accepts { Nothing, EucPlane2, Anything };
  Accepts acceptsNew() const { return acceptsNew_; }
  void setAcceptsNew(Accepts accepts) { acceptsNew_ = accepts; }

 private:
  void allocate();

  std::vector<char32_t> byCode_;  // 65536 entries once the first is set
  std::unordered_map<char32_t, std::uint16_t> byChar_;
  std::vector<bool> reserved_;
  std::size_t nextFree_ = 0;
  bool ibmCodes_ = false;
  Accepts acceptsNew_ = Accepts::Nothing;
};

// A load that needs more free codes than there are.
class CharTableFull : public std::runtime_error {
 public:
  CharTableFull(std::size_t needed, std::size_t fit)
      : std::runtime_error("too many characters beyond Shift_JIS"), needed(needed), fit(fit) {}
  std::size_t needed;  // distinct characters the file needs codes for
  std::size_t fit;     // codes there are
};

// The message for a load that stopped so: the file (as a message shows it),
// how many characters it needs codes for and how many fit.
std::string CharTableFullMessage(const CharTableFull& full, std::string_view fileForMessage);

}  // namespace yomiku::dictionary
