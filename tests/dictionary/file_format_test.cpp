// A file's form found on load and written back by a save.
#include "dictionary/file_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/char_table.h"
#include "dictionary/load_dictionary.h"
#include "dictionary/save_order.h"
#include "dictionary/string_list_lb.h"
#include "dictionary/table_order.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "jconvert/unicode.h"
#include "jconvert/whole_text.h"
#include "platform/byte_sink.h"
#include "platform/errors.h"
#include "platform/text_buffer.h"
#include "tests/jconvert/hex.h"
#include "tests/support/memory_sink.h"

namespace {

using namespace yomiku::dictionary;
using namespace yomiku::jconvert;
using namespace yomiku::literals;
using yomiku::jconvert::test::Hex;
using yomiku::jconvert::test::ToHex;
using yomiku::test::MemorySink;

// Loads file and saves it with the two settings, as the window does.
std::string LoadAndSave(const std::string& file, std::int32_t charIndex = 0,
                        std::int32_t returnIndex = 0) {
  LoadedDictionary loaded = LoadDictionary(file, nullptr, [] {});
  const TStringListLB lines = BuildSaveList(loaded.entries, nullptr);
  MemorySink sink;
  lines.SaveToStreamLB(sink, SaveFormat(loaded.format, charIndex, returnIndex), loaded.table);
  return sink.bytes;
}

// Files in the order a save writes them, so that a load and save with no edit
// gives each back byte for byte.
TEST(FileFormat, EachFileComesBackAsItWas) {
  const struct {
    const char* name;
    std::string_view hex;
    const char* found;
  } cases[] = {
      {"UTF-8 with its mark and CR LF", "EF BB BF E3 81 82 09 E4 BA 9C 0D 0A",
       "UTF-8 (BOM), CR+LF"},
      {"a mark alone makes UTF-8", "EF BB BF 61 09 62 0A", "UTF-8 (BOM), LF"},
      {"both wave dashes in one file", "E3 81 82 09 E3 80 9C 09 EF BD 9E 0A", "UTF-8, LF"},
      {"the Windows form first", "E3 81 82 09 EF BD 9E 09 E3 80 9C 0A", "UTF-8, LF"},
      {"emoji ZWJ sequence and 𠮷",
       "E3 81 82 09 F0 9F 91 A8 E2 80 8D F0 9F 91 A9 09 F0 A0 AE B7 0D", "UTF-8, CR"},
      // An emoji as the first character made it EUC-JP.
      {"four bytes first", "F0 9F 98 80 09 61 0A", "UTF-8, LF"},
      {"EUC-JP with 0x8F characters", "BB FA 09 8F A1 A1 09 B4 C1 8F B0 A1 0A", "EUC-JP, LF"},
      {"JIS with ESC ( B", "1B 24 42 24 22 1B 28 42 09 5C 0A", "JIS (ESC ( B), LF"},
      {"JIS with ESC ( J", "1B 24 42 24 22 1B 28 4A 09 5C 0A", "JIS (ESC ( J), LF"},
      {"Shift_JIS", "82 A0 09 88 9F 0D 0A", "Shift_JIS, CR+LF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Hex(c.hex);
    const LoadedDictionary loaded = LoadDictionary(file, nullptr, [] {});
    EXPECT_EQ(DescribeFormat(loaded.format), c.found);
    EXPECT_EQ(ToHex(LoadAndSave(file)), ToHex(file));
  }
}

// Half-width katakana in JIS, ESC ( I as nkf -j -x writes them or SO/SI: read
// as Shift_JIS A1-DF and written back in the file's form (a file in the order
// a save writes it comes back byte for byte).
TEST(FileFormat, JisHalfWidthKanaComeBackInTheFilesForm) {
  const struct {
    const char* name;
    std::string_view hex;
    std::string_view lines;  // Shift_JIS, a space between lines
    const char* found;
  } cases[] = {
      {"nkf -j -x, kana only", "61 69 75 09 1B 28 49 31 32 33 1B 28 42 0A", "61 69 75 09 B1 B2 B3",
       "JIS (ESC ( B), LF"},
      // aiu TAB ｱｲｳ, ｱｲ TAB 亜ｱ, ｶﾞ TAB ｶﾞｷ
      {"nkf -j -x with kanji",
       "61 69 75 09 1B 28 49 31 32 33 1B 28 42 0A 1B 28 49 31 32 1B 28 42 09 1B 24 42 30 21 1B 28 "
       "49 31 1B 28 42 0A 1B 28 49 36 5E 1B 28 42 09 1B 28 49 36 5E 37 1B 28 42 0A",
       "61 69 75 09 B1 B2 B3 B1 B2 09 88 9F B1 B6 DE 09 B6 DE B7", "JIS (ESC ( B), LF"},
      {"ESC ( I with ESC ( J", "1B 24 42 30 21 1B 28 4A 09 1B 28 49 31 1B 28 4A 0A", "88 9F 09 B1",
       "JIS (ESC ( J), LF"},
      {"SO/SI, kana only", "61 09 0E 31 32 33 0F 0D 0A", "61 09 B1 B2 B3",
       "JIS (ESC ( B, SO/SI), CR+LF"},
      // 亜ｱ TAB ｶﾞ亜
      {"SO/SI with kanji",
       "1B 24 42 30 21 1B 28 42 0E 31 0F 09 0E 36 5E 0F 1B 24 42 30 21 1B 28 42 0A",
       "88 9F B1 09 B6 DE 88 9F", "JIS (ESC ( B, SO/SI), LF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Hex(c.hex);
    const LoadedDictionary loaded = LoadDictionary(file, nullptr, [] {});
    EXPECT_EQ(DescribeFormat(loaded.format), c.found);
    std::string lines;
    for (std::int32_t i = 0; i < loaded.entries.count(); ++i) {
      if (i > 0) lines += ' ';
      lines += ToHex(std::string(loaded.entries.line(i)));
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(ToHex(LoadAndSave(file)), ToHex(file));
  }
}

// Escape sequences that follow each other, and a JIS text read with a form
// of its own, written in the program's form.
TEST(FileFormat, JisSequencesThatFollowEachOtherAreNoText) {
  const struct {
    std::string_view hex;
    std::string_view lines;
    std::string_view saved;
  } cases[] = {
      {"1B 28 49 31 1B 28 42 1B 24 42 30 21 1B 28 42 09 61 0A", "B1 88 9F 09 61",
       "1B 28 49 31 1B 24 42 30 21 1B 28 42 09 61 0A"},
      {"1B 28 49 1B 24 42 30 21 1B 28 42 1B 28 42 09 61 0A", "88 9F 09 61",
       "1B 24 42 30 21 1B 28 42 09 61 0A"},
      // SO from two-byte mode: a save returns to ASCII first.
      {"1B 24 42 30 21 0E 31 0F 1B 28 42 09 61 0A", "88 9F B1 09 61",
       "1B 24 42 30 21 1B 28 42 0E 31 0F 09 61 0A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    const std::string file = Hex(c.hex);
    const LoadedDictionary loaded = LoadDictionary(file, nullptr, [] {});
    ASSERT_EQ(loaded.entries.count(), 1);
    EXPECT_EQ(ToHex(std::string(loaded.entries.line(0))), c.lines);
    EXPECT_EQ(ToHex(LoadAndSave(file)), c.saved);
  }
}

// EUC-JP's 0x8F characters in JIS: after ESC $ ( D (JIS X 0212) as nkf -j
// writes them, or ESC $ ( P (JIS X 0213 plane 2) as iconv's ISO-2022-JP-3
// does. They load into the table and come back in the file's planes; an
// EUC-JP file converted to JIS gets each in its plane by its row (nkf's bytes
// for JIS X 0212's rows).
TEST(FileFormat, JisSupplementaryCharactersComeBackInTheFilesPlane) {
  // a TAB 丂 (JIS X 0212 30 21), then 丂 between kanji and before a kana
  const std::string x0212 = Hex(
      "61 09 1B 24 28 44 30 21 1B 28 42 0A 62 09 1B 24 42 30 21 1B 24 28 44 30 21 1B 28 49 31 1B "
      "28 42 0A");
  const std::string x0213 = Hex("61 09 1B 24 28 50 21 21 1B 28 42 0A");
  // nkf -j puts a character of plane 2's rows after ESC $ ( D too.
  const std::string nkfRow3 = Hex("61 09 1B 24 28 44 23 46 1B 28 42 0A");
  for (const std::string& file : {x0212, x0213, nkfRow3}) {
    SCOPED_TRACE(ToHex(file));
    const LoadedDictionary loaded = LoadDictionary(file, nullptr, [] {});
    EXPECT_EQ(DescribeFormat(loaded.format), "JIS (ESC ( B), LF");
    EXPECT_EQ(ToHex(LoadAndSave(file)), ToHex(file));
  }
  EXPECT_EQ(ToHex(LoadAndSave(x0212, 2)), "61 09 8F B0 A1 0A 62 09 B0 A1 8F B0 A1 8E B1 0A");
  EXPECT_EQ(ToHex(LoadAndSave(x0212, 4)), "61 09 E4 B8 82 0A 62 09 E4 BA 9C E4 B8 82 EF BD B1 0A");
  EXPECT_EQ(ToHex(LoadAndSave(Hex("61 09 8F B0 A1 0A"), 3)), "61 09 1B 24 28 44 30 21 1B 28 42 0A");
  // Converted, a character of plane 2's rows goes after ESC $ ( P.
  EXPECT_EQ(ToHex(LoadAndSave(Hex("61 09 8F A3 C6 0A"), 3)), "61 09 1B 24 28 50 23 46 1B 28 42 0A");
}

// The output of a command line made of fixed paths only.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

// Debian's EUC-JP dictionary turned into JIS by nkf -j, as its scripts would:
// a load and save gives it back byte for byte, and the EUC-JP file saved as
// JIS gives nkf's bytes, so our writer places every escape where nkf does.
TEST(FileFormat, TheRealDictionaryInJisComesBackAsNkfWroteIt) {
  const std::filesystem::path euc = "/usr/share/cmigemo/euc-jp/migemo-dict";
  if (!std::filesystem::exists(euc)) GTEST_SKIP() << "cmigemo-common is not installed";
  if (std::system("nkf --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "nkf is not installed";
  const std::string jis = Output("nkf -j < " + euc.string());
  ASSERT_GT(jis.size(), 1'000'000u);
  ASSERT_EQ(DetectFileCharCode(jis), ccJis);
  const std::string saved = LoadAndSave(jis);
  EXPECT_TRUE(saved == jis)
      << "first difference at byte "
      << std::mismatch(saved.begin(), saved.end(), jis.begin(), jis.end()).first - saved.begin();
  std::ifstream in(euc, std::ios::binary);
  const std::string eucBytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(LoadAndSave(eucBytes, 3) == jis);
}

// The same entry saved in each code with each line break.
TEST(FileFormat, SavesInTheChosenCodeAndLineBreaks) {
  const std::string file = Hex("EF BB BF E3 81 82 09 E3 80 9C 0A");  // あ, wave dash
  const struct {
    std::int32_t charIndex, returnIndex;
    std::string_view hex;
  } cases[] = {
      {0, 0, "EF BB BF E3 81 82 09 E3 80 9C 0A"},
      {0, 1, "EF BB BF E3 81 82 09 E3 80 9C 0D 0A"},
      {0, 3, "EF BB BF E3 81 82 09 E3 80 9C 0D"},
      {4, 2, "EF BB BF E3 81 82 09 E3 80 9C 0A"},  // the file's own code keeps its mark
      {1, 0, "82 A0 09 81 60 0A"},
      {2, 1, "A4 A2 09 A1 C1 0D 0A"},
      {3, 3, "1B 24 42 24 22 1B 28 42 09 1B 24 42 21 41 1B 28 42 0D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHex(LoadAndSave(file, c.charIndex, c.returnIndex)), c.hex)
        << c.charIndex << " " << c.returnIndex;
  }
  // Converted to UTF-8, a file gets no mark and nkf's forms.
  EXPECT_EQ(ToHex(LoadAndSave(Hex("82 A0 09 81 60 0D 0A"), 4)), "E3 81 82 09 E3 80 9C 0D 0A");
  // A converted JIS file returns with ESC ( B; a JIS file keeps its own escape.
  EXPECT_EQ(ToHex(LoadAndSave(Hex("61 09 88 9F 0A"), 3)), "61 09 1B 24 42 30 21 1B 28 42 0A");
  EXPECT_EQ(ToHex(LoadAndSave(Hex("1B 24 42 30 21 1B 28 4A 09 61 0A"), 3)),
            "1B 24 42 30 21 1B 28 4A 09 61 0A");
  // Half-width katakana converted to JIS are written after ESC ( I (nkf -j -x
  // and iconv's ISO-2022-JP-3 read them), not turned full-width: ｱ TAB ｶﾞ.
  EXPECT_EQ(ToHex(LoadAndSave(Hex("B1 09 B6 DE 0A"), 3)),
            "1B 28 49 31 1B 28 42 09 1B 28 49 36 5E 1B 28 42 0A");
  EXPECT_EQ(ToHex(LoadAndSave(Hex("61 09 0E 31 0F 0A"), 1)), "61 09 B1 0A");
  // ESC $ @ is written back as ESC $ B.
  EXPECT_EQ(ToHex(LoadAndSave(Hex("1B 24 40 30 21 1B 28 42 09 61 0A"))),
            "1B 24 42 30 21 1B 28 42 09 61 0A");
}

TEST(FileFormat, ASaveTheCodeCannotHoldStopsNamingTheCharacterAndItsReading) {
  const std::string file = Hex("E3 81 82 09 F0 9F 98 80 0A 61 09 62 0A");  // あ: U+1F600
  for (const std::int32_t charIndex : {1, 2, 3}) {
    try {
      LoadAndSave(file, charIndex);
      ADD_FAILURE() << charIndex;
    } catch (const yomiku::platform::EConvertError& e) {
      const std::string_view message = e.message();
      EXPECT_NE(message.find(u8"読み「あ」"_sjis), std::string_view::npos) << charIndex;
      EXPECT_NE(message.find("U+1F600"), std::string_view::npos) << charIndex;
    }
  }
  EXPECT_EQ(ToHex(LoadAndSave(file, 4)), ToHex(file));
}

// The check a writer makes before its first byte finds what the conversion
// would stop at, in every code, short texts and long ones (the fast walks)
// alike.
TEST(FirstUnheld, FindsWhatTheConversionCannotWrite) {
  CharTable table;
  // U+1F600 (a code of the table's own), an EUC-JP 0x8F character, a raw
  // byte of a broken UTF-8 sequence.
  const std::string own = Utf8ToSjisText(Hex("F0 9F 98 80"), table);
  CharTable eucTable;
  const std::string euc = EucToSjisText(Hex("8F B0 A1"), eucTable);
  const std::string raw = Utf8ToSjisText(Hex("FF"), table);
  const std::string long64(100, 'a');
  struct Case {
    const char* what;
    std::string sjis;
    const CharTable* table;
  } cases[] = {
      {"plain text", "a\t\x82\xA0\n", &table},
      {"a character of the table", "a\t" + own + "\n", &table},
      {"the same late in a long text", long64 + "\t" + long64 + own + "\n", &table},
      {"a 0x8F character", long64 + euc + "\n", &eucTable},
      {"a raw byte", "x" + raw, &table},
      {"IBM extensions", long64 + "\xFA\x40", &table},
      {"a first byte without its second", long64 + "\x82\t", &table},
      {"a byte that begins nothing", "\x80\xFD", &table},
      {"half-width katakana", long64 + "\xB1\xB2", &table},
  };
  for (const Case& c : cases) {
    for (const std::int32_t code : {ccSjis, ccEuc, ccJis, ccUtf8}) {
      FileFormat format;
      format.charCode = code;
      const std::size_t expected = EncodeFileText(c.sjis, format, *c.table).unheldAt;
      EXPECT_EQ(FirstUnheld(c.sjis, format, *c.table), expected)
          << c.what << " in " << CharCodeName(code);
    }
  }
}

TEST(FileFormat, UndecidedAndAsciiFilesKeepTheirBytes) {
  // A mark followed by bytes that are not UTF-8 is left to the old detection.
  for (const std::string_view hex : {"EF BB BF A1 09 61 0A", "61 09 62 0A", "B1 B1 09 61 0A"}) {
    const std::string file = Hex(hex);
    EXPECT_NE(DetectFileCharCode(file), ccUtf8) << hex;
    EXPECT_EQ(ToHex(LoadAndSave(file)), ToHex(file)) << hex;
  }
}

TEST(FileFormat, TypedTextOnlyWhatTheFileCodeCanHold) {
  CharTable table;
  EXPECT_TRUE(CodeCanHold(Hex("FA 40"), ccSjis, table));
  EXPECT_FALSE(CodeCanHold(Hex("FA 40"), ccEuc, table));
  EXPECT_FALSE(CodeCanHold(Hex("FA 40"), ccJisOld, table));
  EucToSjisText(Hex("8F A1 A1"), table);  // F0 40 in the table
  EXPECT_TRUE(CodeCanHold(Hex("F0 40"), ccEuc, table));
  EXPECT_TRUE(CodeCanHold(Hex("F0 40"), ccJis, table));  // after ESC $ ( D
  CharTable utf8;
  utf8.setAcceptsNew(CharTable::Accepts::Anything);
  Utf8ToSjisText("\xF0\x9F\x98\x80", utf8);  // 😀: no place in JIS
  EXPECT_FALSE(CodeCanHold(Hex("F0 40"), ccJis, utf8));
}

}  // namespace

// A long file is read whole on several cores, in shares cut after line
// breaks: one broken character anywhere, a share's first or last included,
// tells.
TEST(DecodeFileText, SaysWhetherALongFileReadsWholeWhereverItBreaks) {
  const std::string line = Hex("A4 F3 09 B0 A1 0A");  // ん⇥亜, no Shift_JIS
  std::string euc;
  while (euc.size() < 3'000'000) euc += line;
  const std::size_t lines = euc.size() / line.size();
  std::vector<std::size_t> broken = {0, 1, lines / 2, lines - 1};
  // Around every place a share of up to 16 may start.
  for (std::size_t share = 1; share < 16; ++share) {
    const std::size_t at = euc.size() / 16 * share / line.size();
    broken.insert(broken.end(), {at - 1, at, at + 1, at * 2 - 1, at * 2, at * 2 + 1});
  }
  FileFormat format;
  for (const std::size_t k : broken) {
    if (k >= lines) continue;
    // A first byte of no character, and one of row 13, at either character;
    // a SO, which reads whole but may begin JIS katakana.
    for (const auto& [offset, byte] :
         {std::pair{0, '\x80'}, std::pair{3, '\xAD'}, std::pair{2, '\x0E'}}) {
      SCOPED_TRACE(k);
      std::string bytes = euc;
      bytes[k * line.size() + static_cast<std::size_t>(offset)] = byte;
      CharTable table;
      bool whole = true;
      std::string source;
      const yomiku::platform::TextBuffer text =
          DecodeFileText(bytes, format, table, &whole, &source);
      EXPECT_EQ(format.charCode, ccEuc);
      EXPECT_FALSE(whole);
      // The shares converted before the break was found are given back.
      EXPECT_TRUE(source == bytes);
      EXPECT_TRUE(std::string_view(text) == EucToSjis(bytes));
    }
  }
  CharTable table;
  bool whole = false;
  const yomiku::platform::TextBuffer text = DecodeFileText(euc, format, table, &whole);
  EXPECT_EQ(format.charCode, ccEuc);
  EXPECT_TRUE(whole);
  EXPECT_TRUE(std::string_view(text) == EucToSjis(euc));
  // A whole character of JIS X 0212 in one share: through the table.
  for (const std::size_t k : {std::size_t{0}, lines / 16 * 5, lines - 1}) {
    SCOPED_TRACE(k);
    std::string bytes = euc;
    bytes.replace(k * line.size(), 3, Hex("8F B0 A1"));
    CharTable table212;
    const yomiku::platform::TextBuffer with212 = DecodeFileText(bytes, format, table212, &whole);
    EXPECT_TRUE(whole);
    CharTable expected;
    expected.setAcceptsNew(CharTable::Accepts::EucPlane2);
    EXPECT_TRUE(std::string_view(with212) == EucToSjisText(bytes, expected));
    EXPECT_EQ(table212.size(), 1);
  }
}

// Long texts compared without printing them: where they part.
testing::AssertionResult SameText(std::string_view got, std::string_view expected) {
  const auto differs = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  if (differs.first == got.end() && differs.second == expected.end()) {
    return testing::AssertionSuccess();
  }
  const auto at = static_cast<std::size_t>(differs.first - got.begin());
  return testing::AssertionFailure()
         << "from byte " << at << " of " << got.size() << ": " << ToHex(got.substr(at, 16))
         << " for " << ToHex(expected.substr(at, 16));
}

// The text in a block of its own, as a read leaves a file: from 2 MiB on it
// starts on a huge page, and its block may hold room past the text, whose
// pages the UTF-8 load gives back once it has converted.
yomiku::platform::TextBuffer InBlock(std::string_view text) {
  auto block = yomiku::platform::TextBuffer::Uninitialized(text.size());
  std::copy(text.begin(), text.end(), block.data());
  return block;
}

// The places where a long file's shares may start, for up to eight threads
// (or `most` shares) and for the twelve or sixteen shares a JIS file of
// 2.2 MB has on three cores or more, as the index of the line that ends
// before each (the line that holds the even share's start): lines of one
// length.
std::vector<std::size_t> LinesBeforeShares(std::size_t bytes, std::size_t lineSize,
                                           std::size_t most = 8) {
  std::vector<std::size_t> counts = {12, 16};
  for (std::size_t shares = 2; shares <= most; ++shares) counts.push_back(shares);
  std::vector<std::size_t> lines;
  for (const std::size_t shares : counts) {
    for (std::size_t share = 1; share < shares; ++share) {
      const std::size_t line = bytes / shares * share / lineSize;
      lines.push_back(line);
    }
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// A long file converts on several cores as it would whole, whatever line
// stands where a share begins. JIS lines that carry a mode on into the next
// (two-byte mode, kana, an escape sequence that reads the line break or the
// next line's first byte) make the load read the file whole; a first byte at
// the end reads as "?".
TEST(DecodeFileText, ConvertsALongFileInSharesAsItWouldWhole) {
  const std::string line = Hex("31 32 09 1B 24 42 30 21 1B 28 42 0A");
  std::string jis;
  while (jis.size() < 2'200'000) jis += line;
  const std::string carries[] = {
      Hex("61 62 63 09 1B 24 42 30 21 30 22 0A"),  // two-byte mode past the line break
      Hex("61 62 09 1B 24 42 30 21 30 22 30 0A"),  // and a first byte without its second
      Hex("61 09 1B 24 42 30 21 1B 28 42 0E 0A"),  // SO
      Hex("61 09 1B 24 42 30 21 1B 28 49 31 0A"),  // ESC ( I
      Hex("61 09 1B 24 42 30 21 1B 28 42 1B 0A"),  // ESC LF and the next line's 31
      Hex("61 1B 24 42 30 21 1B 28 42 1B 28 0A"),  // ESC ( LF: ends there
  };
  FileFormat format;
  for (const std::string& carry : carries) {
    ASSERT_EQ(carry.size(), line.size());
    for (const std::size_t k : LinesBeforeShares(jis.size(), line.size())) {
      SCOPED_TRACE(ToHex(carry) + " at line " + std::to_string(k));
      std::string bytes = jis;
      bytes.replace(k * line.size(), line.size(), carry);
      CharTable table;
      bool whole = true;
      std::string source;
      ASSERT_TRUE(
          SameText(DecodeFileText(bytes, format, table, &whole, &source), JisToSjis(bytes)));
      bool replaced = false;
      EXPECT_EQ(whole, JisCarriesWhole(JisToSjis(bytes, replaced)) && !replaced);
      // The file's bytes as they were when JIS does not carry the text.
      EXPECT_TRUE(whole ? source.empty() : source == bytes);
    }
  }
  // The marks found on the shares are the whole file's: the form of
  // half-width katakana that comes first, a supplementary plane anywhere, and
  // whether JIS carries every character read.
  const std::string marks[] = {
      Hex("31 32 09 0E 31 0F 41 42 43 44 45 0A"),  // SO
      Hex("31 32 09 1B 28 49 31 1B 28 42 41 0A"),  // ESC ( I
      Hex("31 09 1B 24 28 44 30 21 1B 28 42 0A"),  // JIS X 0212
      Hex("31 09 1B 24 42 30 21 1B 28 42 01 0A"),  // a byte JIS does not carry
  };
  for (const std::string& mark : marks) {
    ASSERT_EQ(mark.size(), line.size());
    for (const std::size_t k : LinesBeforeShares(jis.size(), line.size())) {
      SCOPED_TRACE(ToHex(mark) + " at line " + std::to_string(k));
      {
        // SO or ESC ( I near the start, before or after the mark.
        const bool soFirst = k % 2 == 1;
        std::string bytes = jis;
        bytes.replace(k * line.size(), line.size(), mark);
        bytes.replace((soFirst ? 1 : 3) * line.size(), line.size(), marks[0]);
        bytes.replace((soFirst ? 3 : 1) * line.size(), line.size(), marks[1]);
        CharTable table, wholeTable;
        bool whole = false;
        std::string source;
        const std::string sjis = DecodeFileText(bytes, format, table, &whole, &source).takeString();
        EXPECT_TRUE(whole ? source.empty() : source == bytes);
        EXPECT_EQ(format.jisKana, DetectJisKana(bytes));
        if (HoldsJisSupplementary(bytes)) {
          std::string expected = EucToSjisText(JisToEuc(bytes), wholeTable);
          GiveCodesInCharacterOrder(expected, wholeTable);
          ASSERT_TRUE(SameText(sjis, expected));
          EXPECT_EQ(table.size(), wholeTable.size());
          EXPECT_FALSE(whole);
        } else {
          bool replaced = false;
          ASSERT_TRUE(SameText(sjis, JisToSjis(bytes, replaced)));
          EXPECT_EQ(whole, JisCarriesWhole(sjis) && !replaced);
        }
      }
    }
  }
  for (const std::string& end : {Hex("1B 24 42 30"), Hex("1B 24 42 30 21 1B 28 42 0A")}) {
    CharTable table;
    EXPECT_TRUE(SameText(DecodeFileText(jis + end, format, table), JisToSjis(jis + end)));
    EXPECT_EQ(format.charCode, ccJis);
  }

  // UTF-8 (after a byte-order mark, too) converts in shares; the characters
  // of the table, the Windows form of a doubly mapped code, one of the
  // user-defined area and one beyond the BMP get the codes the whole file
  // gives them, wherever they stand.
  const std::string utf8Line = Hex("E3 81 82 09 E4 BA 9C E3 80 9C 0A");  // あ⇥亜〜
  std::string utf8;
  while (utf8.size() < 2'200'000) utf8 += utf8Line;
  const std::string specials[] = {
      Hex("E3 81 82 09 E4 BA 9C EF BD 9E 0A"),  // ～, U+FF5E
      Hex("E3 81 82 09 EE 80 80 E3 80 9C 0A"),  // U+E000
      Hex("F0 9F 98 80 09 61 62 E3 80 9C 0A"),  // U+1F600
  };
  for (const std::string& bom : {std::string(), std::string(kUtf8Bom)}) {
    CharTable table;
    std::string expected = Utf8ToSjisTextInPlace(bom + utf8, bom.size(), table);
    EXPECT_TRUE(table.empty());
    CharTable shares;
    EXPECT_TRUE(SameText(DecodeFileText(bom + utf8, format, shares), expected));
    EXPECT_EQ(format.charCode, ccUtf8);
  }
  for (const std::string& special : specials) {
    ASSERT_EQ(special.size(), utf8Line.size());
    for (const std::size_t k : LinesBeforeShares(utf8.size(), utf8Line.size())) {
      SCOPED_TRACE(ToHex(special) + " at line " + std::to_string(k));
      std::string bytes = utf8;
      bytes.replace(k * utf8Line.size(), utf8Line.size(), special);
      CharTable whole, shares;
      std::string expected = Utf8ToSjisTextInPlace(std::string(bytes), 0, whole);
      GiveCodesInCharacterOrder(expected, whole);
      ASSERT_TRUE(SameText(DecodeFileText(bytes, format, shares), expected));
      ASSERT_EQ(shares.size(), whole.size());
      EXPECT_EQ(format.charCode, ccUtf8);
    }
  }

  // EUC-JP: half-width kana shrink the shares, which move together; a 0x8F
  // character anywhere takes the table's way for the whole file.
  const std::string eucLine = Hex("A4 F3 09 B0 A1 0A"), kanaLine = Hex("8E B1 8E B2 41 0A");
  std::string euc;
  for (std::size_t k = 0; euc.size() < 2'200'000; ++k) euc += k % 7 == 3 ? kanaLine : eucLine;
  CharTable table;
  EXPECT_TRUE(SameText(DecodeFileText(euc, format, table), EucToSjis(euc)));
  EXPECT_EQ(format.charCode, ccEuc);
  for (const std::size_t k : {std::size_t{0}, euc.size() / 6 / 2, euc.size() / 6 - 1}) {
    std::string bytes = euc;
    bytes.replace(k * 6, 6, Hex("8F B0 A1 09 41 0A"));  // 丂
    CharTable whole, shares;
    std::string expected = EucToSjisTextInPlace(std::string(bytes), whole);
    GiveCodesInCharacterOrder(expected, whole);
    ASSERT_TRUE(SameText(DecodeFileText(bytes, format, shares), expected));
  }
}

// A long UTF-8 file converts in pieces (several for each thread), each in its
// own bytes, and the pieces are moved together to where the scan's count of
// the pieces before each says: whatever character ends a piece or begins the
// next (half-width katakana, which take one byte, the table's characters,
// four bytes), and a last piece without a line break. In a block as a read
// leaves it, the pages past the converted text are given back, and no byte
// of the text with them.
TEST(DecodeFileText, PutsEachUtf8PieceWhereTheScanCountedIt) {
  const std::string utf8Line = Hex("E3 81 82 09 E4 BA 9C E3 80 9C 0A");  // あ⇥亜〜
  std::string utf8;
  while (utf8.size() < 2'200'000) utf8 += utf8Line;
  const std::string lines[] = {
      Hex("EF BD B1 09 EF BE 9F EF BD A1 0A"),  // ｱ⇥ﾟ｡
      Hex("EF BD A0 09 EF BE A0 EF BD 9E 0A"),  // U+FF60, U+FFA0, ～: two bytes
      Hex("F0 9F 98 80 09 C2 A5 C2 A7 61 0A"),  // U+1F600⇥¥§a
      Hex("61 62 63 64 09 65 66 67 68 69 0A"),  // ASCII
  };
  FileFormat format;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.size(), utf8Line.size());
    // The line at the end and the start of every piece at once, up to
    // sixty-four pieces.
    std::string bytes = utf8;
    for (const std::size_t k : LinesBeforeShares(utf8.size(), utf8Line.size(), 64)) {
      for (const std::size_t at : {k, k + 1}) bytes.replace(at * line.size(), line.size(), line);
    }
    for (const std::string& end : {std::string(), line.substr(0, line.size() - 1)}) {
      SCOPED_TRACE(ToHex(line) + (end.empty() ? "" : ", and last without a line break"));
      CharTable whole, pieces;
      std::string expected = Utf8ToSjisTextInPlace(bytes + end, 0, whole);
      GiveCodesInCharacterOrder(expected, whole);
      ASSERT_TRUE(SameText(DecodeFileText(InBlock(bytes + end), format, pieces), expected));
      EXPECT_EQ(format.charCode, ccUtf8);
      ASSERT_EQ(pieces.size(), whole.size());
      EXPECT_EQ(SjisToUtf8Text(expected, pieces).bytes, bytes + end);
    }
  }
  // After the mark, which is no character of the text.
  CharTable whole, pieces;
  const std::string marked = std::string(kUtf8Bom) + lines[0] + utf8;
  std::string expected = Utf8ToSjisTextInPlace(std::string(marked), kUtf8Bom.size(), whole);
  EXPECT_TRUE(SameText(DecodeFileText(marked, format, pieces), expected));
  EXPECT_TRUE(format.bom);
}

// The code is found on shares of a long file as on the whole: a sequence that
// a line break cuts, continuation bytes after one and a lone multi-byte
// character late in 7-bit text, wherever a share begins; a SO anywhere keeps
// a file from being read whole.
TEST(DecodeFileText, FindsTheCodeOfALongFileInSharesAsItWouldWhole) {
  const std::string utf8Line = Hex("E3 81 82 09 E4 BA 9C 61 0A"),
                    asciiLine = Hex("61 62 09 63 64 65 66 67 0A");
  std::string utf8, ascii;
  while (utf8.size() < 2'200'000) utf8 += utf8Line;
  while (ascii.size() < 2'200'000) ascii += asciiLine;
  const struct {
    const std::string* text;
    std::string line;
  } cases[] = {
      {&utf8, Hex("61 62 09 63 64 65 66 E3 0A")},   // a lead byte before the LF
      {&utf8, Hex("61 62 09 63 64 65 E3 81 0A")},   // two bytes of three
      {&utf8, Hex("81 82 09 63 64 65 66 67 0A")},   // continuations after the LF
      {&utf8, Hex("61 62 09 63 64 65 66 67 0A")},   // ASCII among UTF-8
      {&ascii, Hex("E3 81 82 09 63 64 65 66 0A")},  // one character in 7-bit text
      {&ascii, Hex("A4 A2 09 63 64 65 66 67 0A")},  // EUC-JP in 7-bit text
      {&ascii, Hex("1B 24 42 30 21 1B 28 42 0A")},  // JIS
  };
  FileFormat format;
  for (const auto& c : cases) {
    ASSERT_EQ(c.line.size(), utf8Line.size());
    for (const std::size_t k : LinesBeforeShares(c.text->size(), c.line.size())) {
      SCOPED_TRACE(ToHex(c.line) + " at line " + std::to_string(k));
      std::string bytes = *c.text;
      bytes.replace(k * c.line.size(), c.line.size(), c.line);
      CharTable table;
      DecodeFileText(bytes, format, table);
      // Bytes that read as either code load as EUC-JP.
      const std::int32_t code = DetectFileCharCode(bytes);
      EXPECT_EQ(format.charCode, code == ccEucOrSjis ? ccEuc : code);
    }
  }
  CharTable table;
  DecodeFileText(ascii, format, table);
  EXPECT_EQ(format.charCode, ccAscii);

  // A file whose first bytes are 7-bit JIS is taken for JIS before it is
  // scanned whole: a byte of 0x80 or above in any share sends it back to the
  // detection, which finds UTF-8 for a UTF-8 character, and JIS, converted as
  // it would be whole, for a byte that UTF-8 does not read.
  const std::string jisLine = Hex("1B 24 42 30 21 1B 28 42 0A");
  std::string jis;
  while (jis.size() < 2'200'000) jis += jisLine;
  const struct {
    std::string line;
    std::int32_t code;
  } late[] = {
      {Hex("E3 81 82 09 63 64 65 66 0A"), ccUtf8},
      {Hex("A4 A2 09 63 64 65 66 67 0A"), ccJis},
      {Hex("61 62 09 63 64 65 66 67 0A"), ccJis},
  };
  for (const auto& c : late) {
    for (const std::size_t k : LinesBeforeShares(jis.size(), jisLine.size(), 16)) {
      SCOPED_TRACE(ToHex(c.line) + " at line " + std::to_string(k));
      std::string bytes = jis;
      bytes.replace(k * jisLine.size(), jisLine.size(), c.line);
      CharTable lateTable;
      bool whole = false;
      std::string source;
      const yomiku::platform::TextBuffer sjis =
          DecodeFileText(bytes, format, lateTable, &whole, &source);
      ASSERT_EQ(format.charCode, c.code);
      if (c.code == ccJis) {
        EXPECT_TRUE(SameText(sjis, JisToSjis(bytes)));
      } else {
        EXPECT_EQ(sjis.size(), bytes.size() - 1);  // two bytes of Shift_JIS for three
      }
    }
  }

  const std::string eucLine = Hex("A4 F3 09 B0 A1 41 42 43 0A");
  std::string euc;
  while (euc.size() < 2'200'000) euc += eucLine;
  for (const std::size_t k : LinesBeforeShares(euc.size(), eucLine.size())) {
    SCOPED_TRACE("SO at line " + std::to_string(k));
    for (std::string* text : {&euc, &ascii}) {
      std::string bytes = *text;
      bytes[k * eucLine.size() + 5] = '\x0E';
      bool whole = true;
      DecodeFileText(bytes, format, table, &whole);
      EXPECT_FALSE(whole);
      bytes[k * eucLine.size() + 5] = 'A';
      DecodeFileText(bytes, format, table, &whole);
      EXPECT_TRUE(whole);
    }
  }
}
