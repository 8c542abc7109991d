#include "dictionary/anomaly_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace yomiku::dictionary {
namespace {

TEST(IsAnomaly, AnyBlankEdgedFieldTheReadingIncluded) {
  struct Case {
    std::string line;
    bool anomaly;
  } cases[] = {
      {"r\tx\ty", false},
      {"r\x81\x40\tx", true},  // the reading ends with a full-width space
      {" r", true},            // a reading alone
      {"r\tx \ty", true},      // a word ends with a half-width space
      {"r\tx\t\x81\x40y", true},
      {"r\t ", true},        // a word that is one space
      {"r\tx y", false},     // a blank inside only
      {"r\tx\t\ty", false},  // an empty word
      {"r\t", false},
      {"", false},
      {"\tw", false},              // an empty reading
      {"r\t\x83\x81\x40", false},  // メ@ ends in 81 40 without a full-width space
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAnomaly(c.line), c.anomaly) << testing::PrintToString(c.line);
}

TEST(FindNextAnomaly, FromStartOnUntilTheEnd) {
  EntryList list;
  for (const char* line : {" a\tx", "b\ty", "c\ty ", "d\tz", "e\t\x81\x40z"}) list.add(line);
  struct Case {
    std::int32_t start, found;
  } cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, -1}, {99, -1}};
  for (const Case& c : cases) EXPECT_EQ(FindNextAnomaly(list, c.start), c.found) << c.start;
  EXPECT_EQ(FindNextAnomaly(EntryList{}, 0), -1);
  EXPECT_THROW(FindNextAnomaly(list, -1), std::out_of_range);
}

}  // namespace
}  // namespace yomiku::dictionary
