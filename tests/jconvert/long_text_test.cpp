// The block paths of the fast detector and converters against the plain model
// of reference.h: texts long enough to fill many 8- and 16-byte blocks, made of
// whole characters of every code mixed with the bytes that the rules single
// out, so that runs of pairs, kana and escape sequences start and end at every
// position of a block. Each text is also converted from every offset of it, a
// view into the middle of a larger buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "hex.h"
#include "jconvert/jconvert.h"
#include "jconvert/whole_text.h"
#include "reference.h"

namespace yomiku::jconvert {
namespace {

using test::ToHex;

std::string LongText(std::mt19937& rng) {
  static constexpr std::uint8_t kTelling[] = {0x1B, 0x8E, 0xDE, 0xDF, 0xA0, 0x80, 0xFF, 0xFD, 0xEB,
                                              0x7F, 0x0D, 0x0A, 0x09, 0x00, 0x3F, 0x0E, 0x0F};
  static constexpr std::string_view kEscapes[] = {"\x1B$B",  "\x1B$@", "\x1B(J", "\x1B(B",
                                                  "\x1B(I",  "\x1B$",  "\x1B",   "\x1B$(D",
                                                  "\x1B$(Q", "\x1B$("};
  std::uniform_int_distribution<int> length(0, 120), kind(0, 99), any(0, 255), jis(0x21, 0x7E),
      kana(0xA1, 0xDF), sjisLead(0x81, 0x9F), sjisTrail(0x40, 0xFC), ascii(0x20, 0x7E),
      pick(0, 1000), run(8, 60);
  std::string text;
  const auto put = [&text](int b) { text.push_back(static_cast<char>(b)); };
  for (int k = length(rng); k > 0; --k) {
    const int what = kind(rng);
    if (what < 25) {  // EUC-JP pair, or JIS pair bytes
      const int j1 = jis(rng), j2 = jis(rng);
      if (what < 18) {
        put(j1 | 0x80), put(j2 | 0x80);
      } else {
        put(j1), put(j2);
      }
    } else if (what < 45) {  // Shift_JIS pair
      put(sjisLead(rng)), put(sjisTrail(rng));
    } else if (what < 55) {  // half-width kana in Shift_JIS or EUC-JP, now and then a mark
      if (what < 50) put(0x8E);
      put(kana(rng));
    } else if (what < 75) {  // ASCII
      put(ascii(rng));
    } else if (what < 82) {
      text += kEscapes[static_cast<std::size_t>(pick(rng)) % std::size(kEscapes)];
    } else if (what < 92) {
      put(kTelling[static_cast<std::size_t>(pick(rng)) % std::size(kTelling)]);
    } else if (what < 97) {
      put(any(rng));
    } else {  // a long run of pairs of one code, which crosses blocks and windows
      const bool sjis = what == 99;
      for (int pairs = run(rng); pairs > 0; --pairs) {
        if (sjis) {
          put(sjisLead(rng)), put(sjisTrail(rng));
        } else {
          put(jis(rng) | (what == 98 ? 0x80 : 0)), put(jis(rng) | (what == 98 ? 0x80 : 0));
        }
      }
    }
  }
  return text;
}

void Same(const char* name, const std::string& fast, const std::string& model,
          std::string_view text) {
  if (fast != model) {
    ADD_FAILURE() << name << " of " << ToHex(std::string(text)) << "\n gives " << ToHex(fast)
                  << "\n model " << ToHex(model);
  }
}

// SjisToJis keeping half-width katakana, in both forms and with both escapes.
void SameKeepingKana(std::string_view text) {
  for (const JisKana kana : {JisKana::Escape, JisKana::ShiftOut}) {
    for (const JisAscii ascii : {JisAscii::Ascii, JisAscii::Roman}) {
      Same(kana == JisKana::Escape ? "SjisToJis, ESC ( I" : "SjisToJis, SO/SI",
           SjisToJis(text, ascii, kana), reference::SjisToJis(text, ascii, kana), text);
    }
  }
  // Into room made beforehand, as a save makes it, over what it held.
  for (const JisKana kana : {JisKana::FullWidth, JisKana::ShiftOut}) {
    std::string out = "stale";
    out.reserve(SjisToJisRoom(text.size(), kana));
    SjisToJis(text, JisAscii::Ascii, kana, out);
    Same("SjisToJis into room", out, reference::SjisToJis(text, JisAscii::Ascii, kana), text);
  }
  std::string out = "stale";
  out.reserve(SjisToEucRoom(text.size()));
  SjisToEuc(text, out);
  Same("SjisToEuc into room", out, reference::SjisToEuc(text), text);
}

TEST(LongTexts, MatchTheModelFromEveryOffset) {
  std::mt19937 rng(20240917);
  for (int round = 0; round < 1500 && !HasFailure(); ++round) {
    const std::string whole = LongText(rng);
    for (std::size_t from = 0; from <= whole.size() && from < 40 && !HasFailure(); ++from) {
      const std::string_view text = std::string_view(whole).substr(from);
      ASSERT_EQ(DetectCharCode(text), reference::DetectCharCode(text)) << ToHex(std::string(text));
      Same("JisToEuc", JisToEuc(text), reference::JisToEuc(text), text);
      Same("JisToSjis", JisToSjis(text), reference::JisToSjis(text), text);
      Same("JisToSjisInPlace", JisToSjisInPlace(std::string(text)), reference::JisToSjis(text),
           text);
      Same("EucToJis", EucToJis(text), reference::EucToJis(text), text);
      Same("SjisToJis", SjisToJis(text), reference::SjisToJis(text), text);
      SameKeepingKana(text);
      Same("EucToSjis", EucToSjis(text), reference::EucToSjis(text), text);
      Same("EucToSjisInPlace", EucToSjisInPlace(std::string(text)), reference::EucToSjis(text),
           text);
      Same("SjisToEuc", SjisToEuc(text), reference::SjisToEuc(text), text);
    }
  }
}

// A byte below 0x21 within a long two-byte run, after an even or odd number of
// its bytes and at every place of the 64-byte windows: a line break is itself,
// a first byte before it or before ESC is "?", and the pairs after come out
// in step, whole and in parts.
TEST(LongTexts, ByteBelowSpaceInTwoByteModeAtEveryPlace) {
  const std::string_view breaks[] = {"\n",     "\r\n", "\t",    " ", std::string_view("\0", 1),
                                     "\x1B(B", "\x0E", "\x1B$B"};
  for (const std::string_view b : breaks) {
    for (std::size_t before = 0; before < 150 && !HasFailure(); ++before) {
      std::string text = "a\t\x1B$B";
      for (std::size_t k = 0; k < before; ++k) text += k % 2 == 0 ? '\x30' : '\x21';
      text += b;
      text += std::string(100, '\x30') + "\x1B(B\n";
      for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
        const std::string_view t = std::string_view(text).substr(from);
        bool replaced = false;
        const std::string sjis = JisToSjis(t, replaced);
        Same("JisToSjis", sjis, reference::JisToSjis(t), t);
        Same("JisToSjisInPlace", JisToSjisInPlace(std::string(t)), sjis, t);
        EXPECT_EQ(replaced, before % 2 == 1) << ToHex(std::string(t));
        EXPECT_EQ(sjis.find('?') != std::string::npos, before % 2 == 1) << ToHex(std::string(t));
        bool plain = true;
        bool walkReplaced = false;
        EXPECT_TRUE(JisEndsInOneByteMode(t, &plain, &walkReplaced));  // ESC ( B ends a shift too
        EXPECT_EQ(walkReplaced, replaced);
        // Plain when only line breaks, TAB and space stand among the pairs.
        EXPECT_EQ(plain, !replaced && b != std::string_view("\0", 1) && b != "\x0E")
            << ToHex(std::string(t));
      }
    }
  }
}

// The writers of JIS, and EucToSjis and SjisToEuc, grow their result a part of
// the text at a time (EucToSjisInPlace converts a part at a time); a text of many parts, seen from
// offsets that shift every part's end across characters, runs and blocks, must come out as one
// piece would. The texts that become four and a half, three and two times longer (six: a lone first
// byte after a kana between SO and SI) check the room kept for each part.
TEST(LongTexts, WritersOfTextsOfManyPartsMatchTheModel) {
  std::mt19937 rng(20261222);
  std::string mixed;
  while (mixed.size() < 70'000) mixed += LongText(rng);
  std::string sjisWorst, eucWorst, sjisKana(40'000, '\xB1'), kanaWorst;
  for (int k = 0; k < 20'000; ++k) sjisWorst += "a\xB1", eucWorst += "a\xB0\xA1";
  for (int k = 0; k < 12'000; ++k)
    kanaWorst +=
        "\x88\x9F\xB1\x88\x9F"
        "a\xB1";
  kanaWorst += "\x88";
  // JIS whose parts end inside long runs of each mode, and a last byte that
  // pairs with the 0 after the text (one byte more than it reads).
  std::string jisRuns;
  for (int k = 0; k < 300; ++k) {
    jisRuns += "\x1B$B" + std::string(static_cast<std::size_t>(100 + 7 * k), '\x30') + "\x1B(I" +
               std::string(static_cast<std::size_t>(k), '\x31') + "\x0E\x32\x0F\x1B(B\t\n";
  }
  jisRuns += "\x1B$B\x30";
  for (const std::string* whole :
       {&mixed, &sjisWorst, &eucWorst, &sjisKana, &kanaWorst, &jisRuns}) {
    for (std::size_t from = 0; from < 70 && !HasFailure(); ++from) {
      const std::string_view text = std::string_view(*whole).substr(from);
      Same("JisToSjisInPlace", JisToSjisInPlace(std::string(text)), reference::JisToSjis(text),
           text);
      Same("EucToJis", EucToJis(text), reference::EucToJis(text), text);
      Same("SjisToJis", SjisToJis(text), reference::SjisToJis(text), text);
      SameKeepingKana(text);
      Same("EucToSjis", EucToSjis(text), reference::EucToSjis(text), text);
      Same("EucToSjisInPlace", EucToSjisInPlace(std::string(text)), reference::EucToSjis(text),
           text);
      Same("SjisToEuc", SjisToEuc(text), reference::SjisToEuc(text), text);
    }
  }
}

// What EucToSjisWholeInPlace must do with text: convert it all when it reads
// whole and holds no 0x8F and no SO; otherwise stop with the bytes from `read`
// on untouched and, before them, EucToSjis of a prefix that is such a text.
void ExpectWholeInPlace(std::string_view text) {
  std::string bytes(text);
  const EucWholeInPlace done = EucToSjisWholeInPlace(bytes.data(), bytes.size());
  const auto clean = [](std::string_view t) {
    return reference::ReadsWhole(t, ccEuc) && t.find_first_of("\x8F\x0E") == t.npos;
  };
  const std::string hex = ToHex(std::string(text.substr(0, 64)));
  if (clean(text)) {
    ASSERT_TRUE(done.whole) << hex;
    ASSERT_EQ(done.read, text.size()) << hex;
    Same("EucToSjisWholeInPlace", bytes.substr(0, done.written), reference::EucToSjis(text), text);
    return;
  }
  ASSERT_FALSE(done.whole) << hex;
  ASSERT_LE(done.written, done.read) << hex;
  const std::string_view prefix = text.substr(0, done.read);
  ASSERT_TRUE(clean(prefix)) << hex;
  Same("EucToSjisWholeInPlace, the part before", bytes.substr(0, done.written),
       reference::EucToSjis(prefix), text);
  ASSERT_EQ(SjisToEuc(bytes.substr(0, done.written)), prefix) << hex;
  ASSERT_EQ(std::string_view(bytes).substr(done.read), text.substr(done.read)) << hex;
}

// EUC-JP that reads whole: every kind of character it holds, with runs of
// pairs that cross blocks and windows.
std::string WholeEucText(std::mt19937& rng, std::size_t size) {
  std::uniform_int_distribution<int> kind(0, 99), row(0xA1, 0xF4), cell(0xA1, 0xFE),
      kana(0xA1, 0xDF), ascii(0x08, 0x7F), run(1, 40);
  std::string text;
  const auto put = [&text](int b) { text.push_back(static_cast<char>(b)); };
  while (text.size() < size) {
    const int what = kind(rng);
    if (what < 60) {
      for (int pairs = what < 10 ? run(rng) : 1; pairs > 0; --pairs) {
        int lead = row(rng);
        while (lead >= 0xA9 && lead <= 0xAF) lead = row(rng);
        put(lead), put(cell(rng));
      }
    } else if (what < 70) {
      put(0x8E), put(kana(rng));
    } else if (what < 80) {
      put(what < 75 ? '\t' : '\n');
    } else {
      const int b = ascii(rng);
      put(b == 0x0E ? 0x41 : b);
    }
  }
  return text;
}

// The load's one pass over an EUC-JP share: whole texts converted to their
// end, and texts with one byte that breaks them, at every place of a block and
// around the end of a part and of the text, stopped before the part that holds
// it. Random texts of any bytes too, from every offset.
TEST(LongTexts, WholeInPlaceConvertsTextThatReadsWholeAndStopsBeforeTheRest) {
  std::mt19937 rng(20261223);
  for (int round = 0; round < 300 && !HasFailure(); ++round) {
    const std::string whole = LongText(rng);
    for (std::size_t from = 0; from < 20 && from <= whole.size(); ++from) {
      ExpectWholeInPlace(std::string_view(whole).substr(from));
    }
  }
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{40}, std::size_t{5000},
                                 std::size_t{16 * 1024 + 3000}}) {
    const std::string text = WholeEucText(rng, size);
    for (std::size_t from = 0; from < 20 && from <= text.size(); ++from) {
      ExpectWholeInPlace(std::string_view(text).substr(from));
    }
  }
  const std::string text = WholeEucText(rng, 2 * 16 * 1024 + 500);
  std::vector<std::size_t> places;
  for (std::size_t at = 0; at < 70; ++at) {
    places.insert(places.end(), {at, 16 * 1024 - 35 + at, text.size() - 1 - at});
  }
  // A byte of no character, 0x8F and SO, a first byte of an empty row, a kana
  // mark before a byte it cannot take, a lone first byte before ASCII.
  const std::string_view breaks[] = {"\x80",     "\x8F",     "\x0E", "\xAD\xA1",
                                     "\x8E\xE0", "\xB0\x41", "\xFF"};
  for (const std::size_t at : places) {
    for (const std::string_view b : breaks) {
      if (HasFailure()) return;
      std::string broken = text;
      broken.replace(at, std::min(b.size(), broken.size() - at), b);
      ExpectWholeInPlace(broken);
    }
  }
}

// A text that JisEndsInOneByteMode accepts reads the same with any text
// after it, and that text reads as it does alone: what a load needs to convert
// a file's shares on their own. Texts cut where they read no such end are
// refused.
TEST(LongTexts, ATextThatEndsInOneByteModeReadsTheSameFollowed) {
  struct Case {
    std::string_view jis;
    bool ends;
  } const cases[] = {
      {"", true},
      {"abc\n", true},
      {"\x1B$B0!\x1B(B\n", true},
      {"\x1B(I1\x1B(J\n", true},
      {"\x0E"
       "1\x0F\n",
       true},
      {"\x1B$B0!\n", false},      // still in two-byte mode
      {"\x1B$B0\x1B(B\n", true},  // a first byte without its second is "?"
      {"\x1B$B0", false},         // still in two-byte mode, a first byte at the end
      {"a\x0E"
       "1\n",
       false},               // shifted to kana
      {"a\x1B(", false},     // a sequence the end cuts
      {"\x1B(I1\n", false},  // kana mode
  };
  for (const Case& c : cases) EXPECT_EQ(JisEndsInOneByteMode(c.jis), c.ends) << ToHex(c.jis);
  // Plain: what JIS carries for certain, in windows and in the last bytes.
  const struct {
    std::string_view jis;
    bool plain;
  } plains[] = {
      {"\x1B$B0!\x1B(B\ta b\r\n", true},
      {"\x1B$B0!0\x1B(B\n", false},      // a first byte before ESC: "?"
      {"\x1B$B0 \x1B(B\n", false},       // and before a space
      {"\x1B$B0!\r\n0!\x1B(B\n", true},  // a line break within two-byte mode
      {"a\x01\n", false},
      {"a\xB1\n", false},
      {"\x1B(I1\x1B(B\n", false},  // half-width katakana
      {"\x0E\x0F"
       "a\n",
       true},                        // no katakana between SO and SI
      {"\x1B$(D0!\x1B(B\n", false},  // JIS X 0212
      {"\x1B$B0", false},            // a first byte at the end
  };
  for (const auto& c : plains) {
    for (const std::size_t before : {0, 100}) {
      const std::string jis = std::string(before, 'a') + std::string(c.jis) + std::string(100, 'b');
      const std::string text = c.jis == "\x1B$B0" ? std::string(before, 'a') + "\x1B$B0" : jis;
      bool plain = !c.plain;
      JisEndsInOneByteMode(text, &plain);
      EXPECT_EQ(plain, c.plain) << ToHex(text);
    }
  }

  std::mt19937 rng(20261223);
  int checked = 0;
  for (int round = 0; round < 20'000 && !HasFailure(); ++round) {
    std::string first = LongText(rng);
    if (round % 2 == 0) first += "\x1B(B\n";
    bool plain = false;
    bool replaced = false;
    bool walkReplaced = false;
    ASSERT_EQ(JisEndsInOneByteMode(first, &plain, &walkReplaced), JisEndsInOneByteMode(first));
    const std::string sjis = JisToSjis(first, replaced);
    ASSERT_TRUE(!plain || (JisCarriesWhole(sjis) && !replaced)) << ToHex(first);
    ASSERT_EQ(walkReplaced, replaced) << ToHex(first);
    if (!JisEndsInOneByteMode(first)) continue;
    ++checked;
    const std::string second = LongText(rng);
    ASSERT_EQ(ToHex(JisToSjis(first + second)), ToHex(JisToSjis(first) + JisToSjis(second)))
        << ToHex(first) << " | " << ToHex(second);
  }
  EXPECT_GT(checked, 1000);
}

// Lines as nkf writes them, with now and then a byte or a sequence that makes
// the text not plain (or a first byte without its second): a walk's verdict
// stands on every run and window, which text made of any bytes hardly tests.
std::string NearlyPlainJis(std::mt19937& rng) {
  static constexpr std::string_view kOdd[] = {"\x7F",
                                              "\x80",
                                              "\xFF",
                                              "\x01",
                                              "\x0E",
                                              "\x0F",
                                              "\x0E"
                                              "1\x0F",
                                              "\x1B(I1",
                                              "\x1B$(D",
                                              "\x1B$(Q",
                                              "\x1B$",
                                              "\x1B",
                                              "\x1B(J",
                                              "\x1B$@",
                                              " ",
                                              "\r",
                                              "0",
                                              "\x1B(B"};
  std::uniform_int_distribution<int> lines(1, 12), pairs(0, 40), ascii(0x20, 0x7E), jis(0x21, 0x7E),
      odd(0, 30 * static_cast<int>(std::size(kOdd)));
  std::string text;
  const auto maybeOdd = [&] {
    const auto k = static_cast<std::size_t>(odd(rng));
    if (k < std::size(kOdd)) text += kOdd[k];
  };
  for (int line = lines(rng); line > 0; --line) {
    for (int k = pairs(rng) % 9; k > 0; --k) text.push_back(static_cast<char>(ascii(rng)));
    text += '\t';
    maybeOdd();
    text += "\x1B$B";
    for (int k = pairs(rng); k > 0; --k) {
      text.push_back(static_cast<char>(jis(rng)));
      maybeOdd();
      text.push_back(static_cast<char>(jis(rng)));
    }
    maybeOdd();
    text += "\x1B(B";
    maybeOdd();
    text += '\n';
  }
  return text;
}

// The walk's plain is the model's, in windows and in the last bytes, seen from
// every offset.
TEST(LongTexts, WalkFindsPlainTextAsTheModelDoes) {
  std::mt19937 rng(20261224);
  int plain = 0;
  for (int round = 0; round < 4'000 && !HasFailure(); ++round) {
    const std::string text = NearlyPlainJis(rng);
    for (std::size_t from = 0; from < 4 && from < text.size(); ++from) {
      const std::string_view t = std::string_view(text).substr(from);
      bool walked = false;
      JisEndsInOneByteMode(t, &walked);
      const bool model = reference::JisPlain(t);
      ASSERT_EQ(walked, model) << ToHex(std::string(t));
      plain += model ? 1 : 0;
    }
  }
  EXPECT_GT(plain, 1000);
  // A byte above 0x7E in a long two-byte run, at every place of the windows:
  // as a first or a second byte, in a pair that a window's end cuts too.
  for (const char odd : {'\x7F', '\x80', '\xFF'}) {
    for (std::size_t before = 0; before < 150 && !HasFailure(); ++before) {
      std::string text = "a\t\x1B$B" + std::string(before, '\x30') + odd;
      text += std::string(before % 2 == 0 ? 101 : 100, '\x30') + "\x1B(B\n" + std::string(100, 'b');
      for (std::size_t from = 0; from < 3; ++from) {
        const std::string_view t = std::string_view(text).substr(from);
        bool walked = true;
        JisEndsInOneByteMode(t, &walked);
        EXPECT_FALSE(walked) << ToHex(std::string(t));
      }
    }
  }
}

// JisToSjisPieces gives JisToSjis's text and the walk's verdicts, for short
// texts of any bytes and for texts of several pieces, whose last is short or
// full.
TEST(LongTexts, PiecesGiveWhatTheConversionAndTheWalkGive) {
  const auto same = [](std::string_view text) {
    const JisPieces got = JisToSjisPieces(text);
    std::string joined(got.size, '\0');
    got.copyTo(joined.data());
    bool replaced = false, plain = false, walkReplaced = false;
    const std::string sjis = JisToSjis(text, replaced);
    const bool ends = JisEndsInOneByteMode(text, &plain, &walkReplaced);
    Same("JisToSjisPieces", joined, sjis, text);
    EXPECT_EQ(got.pieces.size(), (sjis.size() + JisPieces::kPiece - 1) / JisPieces::kPiece);
    EXPECT_EQ(got.endsInOneByteMode, ends) << ToHex(std::string(text.substr(0, 64)));
    EXPECT_EQ(got.plain, plain) << ToHex(std::string(text.substr(0, 64)));
    EXPECT_EQ(got.replaced, replaced) << ToHex(std::string(text.substr(0, 64)));
  };
  std::mt19937 rng(20261225);
  for (int round = 0; round < 2'000 && !HasFailure(); ++round) {
    same(LongText(rng));
    same(NearlyPlainJis(rng));
  }
  std::string plain;
  while (plain.size() < 3 * JisPieces::kPiece) {
    const std::string line = NearlyPlainJis(rng);
    if (reference::JisPlain(line) && JisEndsInOneByteMode(line)) plain += line;
  }
  std::string exact = "\x1B$B";  // two-byte mode to the end: two pieces exactly
  exact += std::string(2 * JisPieces::kPiece, '\x30');
  for (const std::string* text : {&plain, &exact}) {
    for (std::size_t from = 0; from < 4 && !HasFailure(); ++from) {
      same(std::string_view(*text).substr(from));
      same(std::string_view(*text).substr(0, text->size() - from));
    }
  }
}

// Lines of the form that the one-pass windows read (see PlainWindows), long
// enough for many windows, now and then with a byte or sequence that sends a
// window to the walk run by run, seen from every offset of a pair: the text,
// the end state, plain and replaced are the run-by-run walk's, and the text
// the model's; and no SO, SI, ESC ( I or supplementary plane stands before
// firstByRuns. Also one odd byte or sequence at every place of a window.
TEST(LongTexts, WindowsOfTheCommonFormReadAsRunByRun) {
  const auto same = [](std::string_view text) {
    const JisPieces fast = JisToSjisPieces(text);
    const JisPieces byRuns = JisToSjisPiecesByRuns(text);
    std::string joined(fast.size, '\0'), joinedByRuns(byRuns.size, '\0');
    fast.copyTo(joined.data());
    byRuns.copyTo(joinedByRuns.data());
    Same("JisToSjisPieces", joined, joinedByRuns, text);
    Same("JisToSjis", JisToSjis(text), reference::JisToSjis(text), text);
    ASSERT_EQ(fast.endsInOneByteMode, byRuns.endsInOneByteMode) << ToHex(std::string(text));
    ASSERT_EQ(fast.plain, byRuns.plain) << ToHex(std::string(text));
    ASSERT_EQ(fast.replaced, byRuns.replaced) << ToHex(std::string(text));
    bool plain = false, replaced = false;
    JisEndsInOneByteMode(text, &plain, &replaced);
    ASSERT_EQ(plain, byRuns.plain) << ToHex(std::string(text));
    ASSERT_EQ(replaced, byRuns.replaced) << ToHex(std::string(text));
    // No mark of kana or of the supplementary plane before firstByRuns.
    ASSERT_LE(fast.firstByRuns, text.size());
    const std::string_view rest = text.substr(fast.firstByRuns);
    EXPECT_EQ(fast.firstByRuns + FindJisKanaEscape(rest), FindJisKanaEscape(text));
    EXPECT_EQ(HoldsJisSupplementary(rest), HoldsJisSupplementary(text));
    EXPECT_EQ(text.substr(0, fast.firstByRuns).find_first_of("\x0E\x0F"), std::string_view::npos);
  };
  std::mt19937 rng(20261226);
  for (int round = 0; round < 1'500 && !HasFailure(); ++round) {
    std::string text;
    while (text.size() < 400) text += NearlyPlainJis(rng);
    for (std::size_t from = 0; from < 3; ++from) same(std::string_view(text).substr(from));
  }
  // Designations of every third byte and none of those it takes; a pair cut
  // by a window's end, at both parities; a sequence cut by it.
  static constexpr std::string_view kInserts[] = {
      "\x1B$B", "\x1B$@",     "\x1B$H", "\x1B$J",  "\x1B(B",  "\x1B(J", "\x1B(H",
      "\x1B(@", "\x1B$A",     "\x1B(I", "\x1B$(D", "\x1B$(B", "\x1B",   "\x1B$",
      "\x1B(",  "\x1B\x1B$B", "\x0E",   "\x0F",    "\t",      "\n",     " ",
      "\x7F",   "\xA4",       "0",      "00"};
  std::string line = "abc\t\x1B$B";
  for (int k = 0; k < 60; ++k) line += "\x24\x22";
  line += "\x1B(B\t\x1B$B";
  for (int k = 0; k < 30; ++k) line += "\x30\x7E";
  line += "\x1B(B\n";
  const std::string body = line + line + line;
  for (const std::string_view insert : kInserts) {
    for (std::size_t at = 0; at < 200 && !HasFailure(); ++at) {
      std::string text = body;
      text.insert(at, insert);
      same(text);
    }
  }
}

// 7-bit text with one special byte at every position of a long run: the
// detector's wide steps must stop at it, and the binary pre-scan must see the
// bytes of its first 512 and no more.
TEST(LongTexts, DetectionFindsASingleByteAnywhere) {
  struct Case {
    std::uint8_t byte;
    std::int32_t inPrefix, afterPrefix;
  };
  const Case cases[] = {
      {0x00, ccBinary, ccBinary}, {0x07, ccBinary, ccBinary}, {0xFF, ccBinary, ccBinary},
      {0xB1, ccSjis, ccSjis},     {0xF0, ccAscii, ccAscii},   {0x08, ccAscii, ccAscii},
      {0x7F, ccAscii, ccAscii},   {0x80, ccAscii, ccAscii},
  };
  for (const Case& c : cases) {
    for (std::size_t at = 0; at < 700; ++at) {
      std::string text(700, 'a');
      text[at] = static_cast<char>(c.byte);
      ASSERT_EQ(DetectCharCode(text), at < BinaryScanLength ? c.inPrefix : c.afterPrefix)
          << ToHex(std::string(1, static_cast<char>(c.byte))) << " at " << at;
    }
  }
  for (std::size_t at = 0; at + 3 <= 300; ++at) {
    std::string text(300, 'a');
    text.replace(at, 3, "\x1B$B");
    ASSERT_EQ(DetectCharCode(text), ccJis) << "ESC $ B at " << at;
  }
}

}  // namespace
}  // namespace yomiku::jconvert
