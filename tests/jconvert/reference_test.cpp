// The fast detector and converters against the plain model of reference.h on
// random texts made of the bytes that the rules single out.
#include "reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "hex.h"
#include "jconvert/jconvert.h"

namespace yomiku::jconvert {
namespace {

using test::ToHex;

// Draws up to 48 pieces, not bytes: about one in ten is a run of "a", one in ten an arbitrary
// byte, and the rest come from kTelling.
std::string RandomText(std::mt19937& rng) {
  static constexpr std::uint8_t kTelling[] = {
      0x1B, 0x24, 0x28, 0x42, 0x40, 0x4A, 0x8E, 0xDE, 0xDF, 0xB3, 0xB6, 0xCA, 0xCE,
      0xB0, 0xA0, 0xA1, 0xDF, 0xE0, 0xEA, 0xEB, 0xEF, 0xF0, 0xFC, 0xFD, 0xFE, 0xFF,
      0x80, 0x81, 0x9C, 0x9D, 0x9F, 0x0A, 0x0D, 0x09, 0x20, 0x21, 0x3F, 0x40, 0x5F,
      0x60, 0x7E, 0x7F, 0x07, 0x08, 0x88, 0x30, 0x49, 0x0E, 0x0F};
  // Both bounds are inclusive, hence the minus 1; sizeof equals the element count because the
  // elements are single bytes.
  std::uniform_int_distribution<int> length(0, 48), pick(0, sizeof kTelling - 1), any(0, 255),
      kind(0, 9), run(1, 40);
  std::string text;
  for (int k = length(rng); k > 0; --k) {
    const int what = kind(rng);
    if (what == 0) {
      text.append(static_cast<std::size_t>(run(rng)), 'a');  // reaches the word-at-a-time paths
    } else if (what == 1) {
      text.push_back(static_cast<char>(any(rng)));
    } else {
      text.push_back(static_cast<char>(kTelling[pick(rng)]));
    }
  }
  return text;
}

void Same(const char* name, const std::string& fast, const std::string& model,
          const std::string& text) {
  if (fast != model) {
    // ADD_FAILURE does not end the test, so the remaining converters still run on the same text
    // and report their own differences.
    ADD_FAILURE() << name << " of " << ToHex(text) << "\n gives " << ToHex(fast) << "\n model "
                  << ToHex(model);
  }
}

TEST(AgainstReference, RandomTexts) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 rng(20240601);
  // HasFailure stops the loop after the first text with a mismatch, which keeps the output short.
  for (int round = 0; round < 50000 && !HasFailure(); ++round) {
    const std::string text = RandomText(rng);
    ASSERT_EQ(DetectCharCode(text), reference::DetectCharCode(text)) << ToHex(text);
    Same("JisToEuc", JisToEuc(text), reference::JisToEuc(text), text);
    Same("JisToSjis", JisToSjis(text), reference::JisToSjis(text), text);
    Same("EucToJis", EucToJis(text), reference::EucToJis(text), text);
    Same("SjisToJis", SjisToJis(text), reference::SjisToJis(text), text);
    // FullWidth is left out because the one-argument call above already takes the model's
    // full-width path.
    for (const JisKana kana : {JisKana::Escape, JisKana::ShiftOut}) {
      Same("SjisToJis keeping kana", SjisToJis(text, JisAscii::Ascii, kana),
           reference::SjisToJis(text, JisAscii::Ascii, kana), text);
    }
    Same("EucToSjis", EucToSjis(text), reference::EucToSjis(text), text);
    Same("SjisToEuc", SjisToEuc(text), reference::SjisToEuc(text), text);
  }
}

}  // namespace
}  // namespace yomiku::jconvert
