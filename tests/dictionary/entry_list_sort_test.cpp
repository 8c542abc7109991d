// The sort of the entry list against the plain definition of the reading
// order, on lines chosen to meet in their first eight bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dictionary/entry_list.h"
#include "dictionary/reading_order.h"

namespace yomiku::dictionary {
namespace {

TEST(EntryListSort, GivesTheReadingOrderOnLinesThatShareTheirFirstBytes) {
  // Few byte values, so that lines agree in long prefixes; NUL and bytes
  // above 0x7F included, since a put may store any byte.
  const std::string alphabet("\x00\x01\t a\x7f\x80\x82\xff", 9);
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> lines(random() % 300);
    for (std::string& line : lines) {
      const std::size_t size = random() % 14;
      for (std::size_t k = 0; k < size; ++k) line += alphabet[random() % alphabet.size()];
    }
    EntryList list;
    for (const std::string& line : lines) list.add(line);
    list.sort();
    std::sort(lines.begin(), lines.end(),
              [](const std::string& a, const std::string& b) { return CompareLines(a, b) < 0; });
    std::vector<std::string> sorted;
    for (std::int32_t i = 0; i < list.count(); ++i) sorted.emplace_back(list.line(i));
    ASSERT_EQ(sorted, lines) << "round " << round;
  }
}

}  // namespace
}  // namespace yomiku::dictionary
