#include "dictionary/blank_edge.h"

#include <gtest/gtest.h>

#include <string>

namespace yomiku::dictionary {
namespace {

TEST(BlankTests, ReadTextAsShiftJisFromItsStart) {
  struct Case {
    std::string text;
    bool contains, edged;
  } cases[] = {
      {"", false, false},
      {"abc", false, false},
      {" a", true, true},
      {"a ", true, true},
      {" ", true, true},
      {"a b", true, false},
      {"\x81\x40", true, true},               // a full-width space alone
      {"\x81\x40x", true, true},              // begins with one
      {"\x82\xA0\x81\x40", true, true},       // あ, then a full-width space
      {"a\x81\x40z", true, false},            // only inside
      {"\x83\x81\x40", false, false},         // メ then @: the 0x81 is a second byte
      {"\x83\x81\x40\x81\x40", true, true},   // メ, @, full-width space
      {"\x9F\x81\x40", false, false},         // 0x9F still leads a character
      {"\xE0\x81\x40", false, false},         // so does 0xE0
      {"\xB1\x81\x40", true, true},           // half-width ｱ is one byte
      {"\xA0\x81\x40", true, true},           // 0xA0 leads nothing
      {"\x81\x81\x40\x40", false, false},     // 81 81, @, @
      {"\x81", false, false},                 // a lead byte cut off
      {"\x81\x81\x81\x40", true, true},       // 81 81, then a full-width space
      {"\x81\x81\x81\x40\x82", true, false},  // the space is inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(ContainsBlank(c.text), c.contains);
    EXPECT_EQ(IsBlankEdged(c.text), c.edged);
  }
}

}  // namespace
}  // namespace yomiku::dictionary
