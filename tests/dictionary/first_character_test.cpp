// Every character of JIS X 0208 and of the Windows code page as the first
// character beyond ASCII of a dictionary file in each code: the load must take
// the file's own code and read the line right. glibc's iconv says which pairs
// are characters and what they are in the other codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/load_dictionary.h"
#include "jconvert/jconvert.h"
#include "tests/jconvert/hex.h"
#include "tests/jconvert/iconv_support.h"
#include "tests/support/entry_lines.h"

namespace yomiku::dictionary {
namespace {

using jconvert::test::Hex;
using jconvert::test::Iconv;
using jconvert::test::ToHex;

struct Character {
  std::string sjis;  // in the Windows code page
  std::string euc;   // empty when EUC-JP has no such character
  std::string jis;   // the pair of JIS X 0208, empty for any other character
};

std::vector<Character> AllCharacters() {
  std::vector<Character> all;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    // F0-F9 is the user-defined area, which holds no character.
    if (lead >= 0xA0 && lead <= 0xDF) continue;
    if (lead >= 0xF0 && lead <= 0xF9) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
      if (!Iconv("CP932", "UTF-8", sjis)) continue;
      Character c{sjis, "", ""};
      // Plain Shift_JIS is JIS X 0208 alone.
      if (Iconv("SHIFT_JIS", "UTF-8", sjis)) {
        c.euc = Iconv("SHIFT_JIS", "EUC-JP", sjis).value();
        c.jis = {static_cast<char>(c.euc[0] & 0x7F), static_cast<char>(c.euc[1] & 0x7F)};
      }
      all.push_back(c);
    }
  }
  for (int kana = 0xA1; kana <= 0xDF; ++kana) {
    all.push_back({std::string(1, static_cast<char>(kana)), "\x8E" + std::string(1, kana), ""});
  }
  return all;
}

// Whether the bytes are EUC-JP text; glibc also passes the bytes 0x80-0x9F
// as the C1 controls, which no dictionary holds.
bool ReadsAsEuc(std::string_view bytes) {
  const auto text = Iconv("EUC-JP", "UTF-16BE", bytes);
  if (!text) return false;
  for (std::size_t k = 0; k + 1 < text->size(); k += 2) {
    if ((*text)[k] == 0 && static_cast<std::uint8_t>((*text)[k + 1]) >= 0x80 &&
        static_cast<std::uint8_t>((*text)[k + 1]) <= 0x9F) {
      return false;
    }
  }
  return true;
}

LoadedDictionary Load(std::string bytes) {
  return LoadDictionary(std::move(bytes), nullptr, nullptr);
}

const std::string kEsc2 = Hex("1B 24 42"), kEsc1 = Hex("1B 28 42");

// JIS X 0208 has 6879 characters; the Windows code page adds 83 of NEC's row
// 13 and 374 + 388 IBM extensions (some of them twice), and 63 half-width
// katakana.
TEST(FirstCharacter, EveryCharacterFirstInEachCodeLoadsInThatCode) {
  const std::vector<Character> all = AllCharacters();
  int jis0208 = 0;
  for (const Character& c : all) jis0208 += c.jis.empty() ? 0 : 1;
  ASSERT_EQ(jis0208, 6879);
  ASSERT_EQ(all.size(), 6879u + 83u + 374u + 388u + 63u);

  // a⇥(the character)⇥かな↵: the rest of the line in the same code.
  const std::string line = "a\t";
  for (const Character& c : all) {
    const std::string expected = line + c.sjis + "\t\x82\xA9\x82\xC8";
    struct {
      std::int32_t code;
      std::string file;
    } files[] = {
        {jconvert::ccSjis, line + c.sjis + "\t\x82\xA9\x82\xC8\n"},
        {jconvert::ccEuc, c.euc.empty() ? "" : line + c.euc + "\t\xA4\xAB\xA4\xCA\n"},
        {jconvert::ccJis,
         c.jis.empty() ? "" : line + kEsc2 + c.jis + kEsc1 + "\t" + kEsc2 + "$+$J" + kEsc1 + "\n"},
    };
    for (const auto& f : files) {
      if (f.file.empty()) continue;
      const LoadedDictionary loaded = Load(f.file);
      ASSERT_EQ(loaded.charCode, f.code) << ToHex(f.file);
      ASSERT_EQ(LinesOf(loaded.entries), std::vector<std::string>{expected}) << ToHex(f.file);
    }
  }
}

// The character alone on its line: a Shift_JIS character whose bytes read as
// EUC-JP too cannot be told apart, and the load takes EUC-JP, as nkf does;
// bytes that are UTF-8 as well are taken as UTF-8.
TEST(FirstCharacter, CharacterAloneIsShiftJisUnlessItsBytesReadAsEucToo) {
  const auto expected = [](std::string_view file, std::int32_t code) {
    if (Iconv("UTF-8", "UTF-16BE", file)) return jconvert::ccUtf8;
    return code == jconvert::ccSjis && ReadsAsEuc(file) ? jconvert::ccEuc : code;
  };
  for (const Character& c : AllCharacters()) {
    const std::string sjisFile = "a\t" + c.sjis + "\n";
    ASSERT_EQ(Load(sjisFile).charCode, expected(sjisFile, jconvert::ccSjis)) << ToHex(sjisFile);
    if (!c.euc.empty()) {
      const std::string eucFile = "a\t" + c.euc + "\n";
      ASSERT_EQ(Load(eucFile).charCode, expected(eucFile, jconvert::ccEuc)) << ToHex(eucFile);
    }
  }
}

}  // namespace
}  // namespace yomiku::dictionary
