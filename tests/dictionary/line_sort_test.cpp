// The sort of an arena's lines against a stable sort of the same lines by the
// reading order, on generated, random and (when cmigemo-common is installed)
// real dictionaries, with each number of threads: the threads must give the
// one order whatever the number, the machine's cores or the lines' sizes.
#include "dictionary/line_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/reading_order.h"

namespace yomiku::dictionary {
namespace {

using Views = std::vector<std::string_view>;

// The lines of text, split at LF, in text's own storage.
SpanTable Spans(const std::string& text) {
  SpanTable spans;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    spans.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin)});
    begin = end + 1;
  }
  return spans;
}

Views Lines(const std::string& text, const SpanTable& spans) {
  Views lines;
  for (const LineSpan s : spans) lines.emplace_back(text.data() + s.offset, s.size);
  return lines;
}

// The order every sort must give.
Views Expected(const std::string& text) {
  Views lines = Lines(text, Spans(text));
  std::stable_sort(lines.begin(), lines.end(),
                   [](std::string_view a, std::string_view b) { return CompareLines(a, b) < 0; });
  return lines;
}

// A dictionary of Shift_JIS hiragana readings drawn from a few kana, so that
// many share their first characters (and their first eight bytes), with
// duplicates, empty lines, reading-only lines and ASCII readings.
std::string GeneratedDictionary(std::size_t lines, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::size_t kana = random() % 9;
    if (random() % 50 == 0) {
      text += "abc"[random() % 3];
    } else {
      for (std::size_t k = 0; k < kana; ++k) {
        text += '\x82';
        text += static_cast<char>(0xA0 + random() % 6);
      }
    }
    if (random() % 4 != 0) text += "\t\x8A\xBF\x8E\x9A";
    text += '\n';
  }
  return text;
}

// Lines of bytes from a small alphabet, NUL and bytes above 0x7F included, so
// that lines meet in long prefixes and differ at every position, the eighth
// byte's neighbours among them.
std::string RandomLines(std::size_t lines, std::uint32_t seed) {
  const std::string alphabet("\x00\x01\t a\x7f\x80\x82\xff", 9);
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::size_t size = random() % 14;
    for (std::size_t k = 0; k < size; ++k) text += alphabet[random() % alphabet.size()];
    text += '\n';
  }
  return text;
}

// The lines of text cut into runs pieces at random places, each piece
// sorted: a list of sorted runs, as a file saved in groups of one reading
// length is.
std::string InSortedRuns(const std::string& text, std::size_t runs, std::uint32_t seed) {
  const SpanTable spans = Spans(text);
  Views lines = Lines(text, spans);
  std::mt19937 random(seed);
  std::vector<std::size_t> cuts{0, lines.size()};
  for (std::size_t k = 1; k < runs; ++k) cuts.push_back(random() % lines.size());
  std::sort(cuts.begin(), cuts.end());
  const auto less = [](std::string_view a, std::string_view b) { return CompareLines(a, b) < 0; };
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    std::sort(lines.begin() + static_cast<std::ptrdiff_t>(cuts[k]),
              lines.begin() + static_cast<std::ptrdiff_t>(cuts[k + 1]), less);
  }
  std::string joined;
  for (const std::string_view line : lines) (joined += line) += '\n';
  return joined;
}

// Each line of text after prefix.
std::string Prefixed(const std::string& prefix, const std::string& text) {
  std::string out;
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = text.find('\n', begin);
    (out += prefix).append(text, begin, end - begin + 1);
    begin = end + 1;
  }
  return out;
}

// The first index of lines whose line meets the one before: the one before
// is blank, or the line is its reading, or that reading followed by a byte of
// TAB or below; lines.size() when there is none.
std::size_t FirstMeet(const Views& lines) {
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view reading = ReadingOf(lines[i - 1]);
    const std::string_view line = lines[i];
    if (lines[i - 1].empty() ||
        (line.starts_with(reading) &&
         (line.size() == reading.size() || static_cast<unsigned char>(line[reading.size()]) <= 9)))
      return i;
  }
  return lines.size();
}

// Sorted, and the first line that meets the one before found, as the
// reference gives them.
void ExpectSorted(const std::string& text, unsigned threads, const char* what) {
  SpanTable spans = Spans(text);
  std::size_t firstMeet = 0;
  SortLineSpans(text, spans, threads, &firstMeet);
  const Views sorted = Lines(text, spans);
  // EXPECT_EQ would print a million lines.
  const Views expected = Expected(text);
  ASSERT_EQ(sorted.size(), expected.size()) << what << ", threads " << threads;
  const auto [at, _] = std::mismatch(sorted.begin(), sorted.end(), expected.begin());
  EXPECT_TRUE(at == sorted.end()) << what << ", threads " << threads << ": line "
                                  << (at - sorted.begin()) << " differs";
  EXPECT_EQ(firstMeet, FirstMeet(expected)) << what << ", threads " << threads;
}

TEST(SortLineSpans, GivesTheStableSortsOrderWithAnyNumberOfThreads) {
  const struct {
    const char* what;
    std::string text;
  } inputs[] = {
      {"no line", ""},
      {"one line", "a\n"},
      {"two lines, reversed", "b\na\n"},
      {"prefixes of one line", "abcdefghij\nabcdefgh\nabcdefg\nabcdefghi\n\nabcdefgh\t\n"},
      {"short generated dictionary, sorted without the counting pass",
       GeneratedDictionary(3'000, 5)},
      {"short random lines", RandomLines(3'000, 6)},
      {"generated dictionary", GeneratedDictionary(30'000, 1)},
      {"random lines", RandomLines(30'000, 2)},
  };
  for (const auto& input : inputs) {
    for (const unsigned threads : {1u, 2u, 3u, 8u, 0u})
      ExpectSorted(input.text, threads, input.what);
  }
}

TEST(SortLineSpans, MergesSortedRunsIntoTheStableSortsOrder) {
  // Lists of sorted runs are merged: the parts' bounds fall inside runs of
  // equal lines and of lines that agree in their first sixteen bytes, a run
  // may end where only the bytes past the first eight are lower, and a list
  // of too many runs, or of one, is sorted as any other.
  std::string copies;
  for (int k = 0; k < 20'000; ++k) copies += "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\t\x8A\xBF\n";
  const struct {
    const char* what;
    std::string text;
  } inputs[] = {
      {"generated dictionary in 2 runs", InSortedRuns(GeneratedDictionary(30'000, 7), 2, 1)},
      {"generated dictionary in 40 runs", InSortedRuns(GeneratedDictionary(30'000, 8), 40, 2)},
      {"generated dictionary in 400 runs", InSortedRuns(GeneratedDictionary(30'000, 9), 400, 3)},
      {"generated dictionary in 2,000 runs",
       InSortedRuns(GeneratedDictionary(30'000, 10), 2'000, 4)},
      {"random lines in 40 runs", InSortedRuns(RandomLines(30'000, 11), 40, 5)},
      {"random lines in 400 runs", InSortedRuns(RandomLines(30'000, 12), 400, 6)},
      {"one line 20,000 times and random lines, in 30 runs",
       InSortedRuns(copies + RandomLines(10'000, 13), 30, 7)},
      {"sorted random lines", InSortedRuns(RandomLines(30'000, 14), 1, 8)},
      // Every line alike in its first 12 or 20 bytes: the runs end, and the
      // merge decides, on the bytes past the keys.
      {"random lines after 12 equal bytes, in 40 runs",
       InSortedRuns(
           Prefixed("\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0", RandomLines(30'000, 15)),
           40, 9)},
      {"random lines after 20 equal bytes, in 40 runs",
       InSortedRuns(Prefixed(std::string(20, 'a'), RandomLines(30'000, 16)), 40, 10)},
  };
  for (const auto& input : inputs) {
    for (const unsigned threads : {1u, 2u, 3u, 8u, 0u})
      ExpectSorted(input.text, threads, input.what);
  }
}

// Lines of distinct readings, none meeting another, with a few planted lines
// that do meet one of them (the same reading, the reading alone, the reading
// and a byte below TAB, a blank line) and some that come close without
// (the reading and one more character). Readings of up to 30 bytes, many
// alike in their first 8 or 16 bytes, so that the keys of the merge tell
// some neighbours and leave others to the lines.
std::string CleanLinesWithMeets(std::size_t lines, std::size_t meets, std::uint32_t seed) {
  std::mt19937 random(seed);
  const char* const heads[] = {"", "\x82\xA0\x82\xA2\x82\xA4", "abcdefgh", "abcdefghijklmnop",
                               "abcdefghijklmnopqrstuv"};
  std::vector<std::string> readings;
  for (std::size_t i = 0; i < lines; ++i) {
    readings.push_back(heads[random() % std::size(heads)] + std::to_string(1'000'000 + i));
  }
  std::string text;
  for (const std::string& reading : readings) text += reading + "\tw\n";
  for (std::size_t k = 0; k < meets + 3; ++k) {
    const std::string& reading = readings[random() % readings.size()];
    // The last three come close and do not meet.
    const std::string tails[] = {"\tx", "", "\x08y", std::string("\0z", 2), "\x01"};
    if (k >= meets) {
      text += reading + "0\tv\n";
    } else if (random() % 6 == 0) {
      text += "\n";
    } else {
      text += reading + tails[random() % std::size(tails)] + '\n';
    }
  }
  return text;
}

TEST(SortLineSpans, FindsTheFirstLineThatMeetsTheOneBefore) {
  // One planted meet at a random place, or none: the merge's parts, their
  // edges, the counting sort and a list sorted already must each find it.
  for (std::uint32_t round = 0; round < 24; ++round) {
    const std::string text = CleanLinesWithMeets(20'000, round % 4 == 0 ? 0 : 1, round);
    const std::string runs = InSortedRuns(text, 3 + round % 40, round);
    std::string shuffled;
    {
      Views lines = Lines(text, Spans(text));
      std::shuffle(lines.begin(), lines.end(), std::mt19937(round));
      for (const std::string_view line : lines) (shuffled += line) += '\n';
    }
    const std::string sorted = InSortedRuns(text, 1, round);
    for (const unsigned threads : {1u, 3u, 0u}) {
      ExpectSorted(runs, threads, "in runs");
      ExpectSorted(shuffled, threads, "shuffled");
      ExpectSorted(sorted, threads, "sorted");
    }
  }
  // A third of the lines one line of one reading, so that it bounds one of
  // the merge's parts: its first copy meets the last line of the part
  // before, the one other line of its reading.
  std::string copies = CleanLinesWithMeets(14'000, 0, 99) + "m\tw\n";
  for (int k = 0; k < 6'000; ++k) copies += "m\tx\n";
  for (const unsigned threads : {1u, 3u, 8u})
    ExpectSorted(InSortedRuns(copies, 20, 5), threads, "a part's first line meets");
}

TEST(SortLineSpans, GivesTheStableSortsOrderOnListsLargeEnoughForEveryCore) {
  // Past the sizes at which the sort starts threads by itself.
  ExpectSorted(GeneratedDictionary(1'500'000, 3), 0, "generated dictionary");
  ExpectSorted(RandomLines(600'000, 4), 0, "random lines");
  ExpectSorted(InSortedRuns(GeneratedDictionary(1'500'000, 5), 300, 6), 0,
               "generated dictionary in 300 runs");
}

TEST(SortLineSpans, GivesTheStableSortsOrderOnTheRealDictionary) {
  const std::filesystem::path path = "/usr/share/cmigemo/cp932/migemo-dict";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "cmigemo-common is not installed";
  std::ifstream in(path, std::ios::binary);
  const std::string real{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ExpectSorted(real, 0, "real dictionary");
  ExpectSorted(real, 2, "real dictionary");
  // Ten copies, nine with an ASCII digit after each reading: new readings
  // among the old ones, and the original ones ten times over.
  std::string tenfold;
  for (char copy = '0'; copy <= '9'; ++copy) {
    for (std::size_t begin = 0; begin < real.size();) {
      const std::size_t end = std::min(real.find('\n', begin), real.size());
      std::string line = real.substr(begin, end - begin);
      if (copy % 3 != 0) line.insert(std::min(line.find('\t'), line.size()), 1, copy);
      (tenfold += line) += '\n';
      begin = end + 1;
    }
  }
  ExpectSorted(tenfold, 0, "ten-fold real dictionary");
}

}  // namespace
}  // namespace yomiku::dictionary
