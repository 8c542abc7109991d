// A load and a save of malformed bytes: the second load and save must change
// nothing, or the first load refuses the bytes that would change, saying why.
#include "dictionary/save_fixed_point.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dictionary/load_dictionary.h"
#include "dictionary/loadable_text.h"
#include "dictionary/save_order.h"
#include "jconvert/sjis_literal.h"
#include "platform/byte_sink.h"
#include "tests/jconvert/hex.h"
#include "tests/support/memory_sink.h"

namespace yomiku::dictionary {
namespace {

using namespace yomiku::literals;
using jconvert::test::Hex;
using jconvert::test::ToHex;
using yomiku::test::MemorySink;

// What a save in the file's own format writes after a load of bytes.
std::string LoadAndSave(std::string bytes) {
  LoadedDictionary loaded = LoadDictionary(std::move(bytes), nullptr, nullptr);
  MemorySink sink;
  BuildSaveList(loaded.entries, [](std::string_view) {
  }).SaveToStreamLB(sink, SaveFormat(loaded.format, 0, 0), loaded.table);
  return sink.bytes;
}

TEST(SaveFixedPoint, SecondLoadAndSaveChangeNothingOrTheFirstLoadRefuses) {
  const std::string toEuc(
      u8"保存すると Shift_JIS でなく EUC-JP のファイルとして読まれてしまう（Shift_JIS "
      "の文字にならないバイトがある）ので、読み込みません"_sjis);
  const std::string toSjis(
      u8"保存すると EUC-JP でなく Shift_JIS のファイルとして読まれてしまう（EUC-JP "
      "の文字にならないバイトがある）ので、読み込みません"_sjis);
  const struct {
    const char* name;
    std::string file;
    std::string_view refusal;  // empty when the file loads
  } cases[] = {
      // a⇥あ decides Shift_JIS; the longer reading bbb comes first in the
      // save, and its F4 A1, no Shift_JIS pair, would make the file EUC-JP.
      {"EUC-JP pair in Shift_JIS", "a\t" + Hex("82 A0") + "\nbbb\t" + Hex("F4 A1") + "\n", toEuc},
      // a⇥堯 (row 84) decides EUC-JP; row 12 holds no character, and first
      // in the save its AC BF reads as two Shift_JIS half-width katakana.
      {"row 12 in EUC-JP", "a\t" + Hex("F4 A1") + "\nbbb\t" + Hex("AC BF") + "\n", toSjis},
      // An ESC $ B in a Shift_JIS file would make the saved file JIS.
      {"ESC in Shift_JIS", "a\t" + Hex("82 A0") + "\nbbbb\t" + Hex("1B 24 42 30 21") + "\n",
       u8"JIS のファイルではないのに 11 バイト目にエスケープ (0x1B) があるので読み込みません"_sjis},
      // Past the first 512 bytes, where detection no longer looks; the save
      // would bring it to the front.
      {"control byte far in", "a\t" + Hex("82 A0") + "\n" + std::string(600, 'x') + "\x06\n",
       u8"バイナリファイルのようなので読み込みません（606 バイト目が 0x06）"_sjis},
      // Broken pairs that the first save turns into "?" stay so.
      {"broken EUC-JP pair", Hex("A4 A2 09 B0 A1 80 0A"), ""},
      {"lead byte at a line end", "a\t" + Hex("82 A0 0A 62 09 82 0A"), ""},
      {"lone lead bytes of both codes", Hex("61 09 81 0A 62 09 F0 0A"), ""},
      // Well-formed files: the save reorders the lines, and nothing may move
      // on the next load. 😁 first, then 😀, where the save puts zz⇥😀 first.
      {"characters beyond Shift_JIS",
       Hex("F0 9F 98 81 09 71 0A F0 9F 98 80 09 70 0A") + "zz\t" + Hex("F0 9F 98 80 0A"), ""},
      // ― (the Windows form of 81 5C) before — (nkf's).
      {"both forms of a doubly mapped code",
       "b\t" + Hex("E2 80 95 0A") + "aa\t" + Hex("E2 80 94 0A E2 80 94 09 63 0A"), ""},
      // A backspace puts a\b⇥z between a and a⇥x.
      {"backspace after a reading", "a\na\b\tz\na\tx\nbb\ty\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> first;
    try {
      first = LoadAndSave(c.file);
    } catch (const RefusedFile& refused) {
      EXPECT_EQ(refused.message(), c.refusal);
      continue;
    }
    EXPECT_EQ(c.refusal, "");
    EXPECT_EQ(ToHex(LoadAndSave(*first)), ToHex(*first));
  }
}

}  // namespace
}  // namespace yomiku::dictionary
