#include "platform/text_buffer.h"

#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace yomiku::platform {
namespace {

std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 + (i >> 12));
  return text;
}

// A block small and one of whole huge pages: filled by hand, grown by its own
// bytes (the source lives in the block that is being replaced), cut and given
// up as a string.
TEST(TextBuffer, BlockKeepsItsBytesThroughGrowthCutAndHandOver) {
  for (const std::size_t size : {std::size_t{100}, std::size_t{5} << 20}) {
    SCOPED_TRACE(size);
    const std::string bytes = Pattern(size);
    TextBuffer buffer = TextBuffer::Uninitialized(size);
    ASSERT_EQ(buffer.size(), size);
    std::copy(bytes.begin(), bytes.end(), buffer.data());
    buffer.append(buffer.view());
    EXPECT_EQ(buffer.view(), bytes + bytes);
    EXPECT_GE(buffer.capacity(), 2 * size);
    buffer.append("tail");
    buffer.shrinkTo(size + 1);
    EXPECT_EQ(buffer.view(), bytes + bytes.substr(0, 1));
    const TextBuffer copy = buffer;
    EXPECT_EQ(copy.view(), buffer.view());
    TextBuffer moved = std::move(buffer);
    EXPECT_TRUE(buffer.empty());  // NOLINT: a moved-from buffer is empty
    EXPECT_EQ(std::move(moved).takeString(), bytes + bytes.substr(0, 1));
    EXPECT_TRUE(moved.empty());  // NOLINT
  }
}

// A conversion's result becomes the buffer, and the buffer's string goes
// back out, without a copy.
TEST(TextBuffer, StringIsTakenOverAsItIs) {
  std::string text = Pattern(1000);
  const char* bytes = text.data();
  TextBuffer buffer(std::move(text));
  EXPECT_EQ(buffer.data(), bytes);
  buffer.append("more");
  buffer.shrinkTo(1000);
  const std::string back = std::move(buffer).takeString();
  EXPECT_EQ(back, Pattern(1000));
  TextBuffer empty;
  empty.append("");
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(std::move(empty).takeString(), "");
}

// Below a huge page a block is what was asked for; from one on it starts on
// a huge page's edge and ends on one unless that would add more than a
// quarter. Every byte of the capacity is written and the block given back
// by its asked size, which a sanitizer build checks.
TEST(LargeBlock, HugePagesOnlyWhereTheyAddLittle) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // huge: the bytes from the start that lie in huge pages (HugePageBytes).
  const struct {
    std::size_t size, capacity, huge;
  } cases[] = {{1, 1, 0},
               {2 * kMiB - 1, 2 * kMiB - 1, 0},
               {2 * kMiB, 2 * kMiB, 2 * kMiB},
               // A second page would add nearly all of one.
               {2 * kMiB + 1, 2 * kMiB + 1, 2 * kMiB},
               // Whole pages when they add a third (for the real UTF-8
               // dictionary they add a quarter and a bit); 4 KiB less and
               // they would add more.
               {4 * kMiB + kMiB / 2, 6 * kMiB, 6 * kMiB},
               {4 * kMiB + kMiB / 2 - 4096, 4 * kMiB + kMiB / 2 - 4096, 4 * kMiB},
               {7 * kMiB + 1, 8 * kMiB, 8 * kMiB},
               {13 * kMiB, 14 * kMiB, 14 * kMiB}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const LargeBlock block = AllocateLarge(c.size);
    EXPECT_EQ(block.capacity, c.capacity);
    if (c.size >= kHugePageBytes) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data) % kHugePageBytes, 0u);
    }
    // A small block may happen to start on a huge page's edge: it has none.
    if (c.huge > 0) {
      EXPECT_EQ(HugePageBytes(block.data, block.capacity), c.huge);
    }
    std::memset(block.data, 0x5A, block.capacity);
    FreeLarge(block.data, c.size);
  }
}

// Only the whole pages inside the range read as zero afterwards: a byte of a
// page the range shares with its neighbours keeps its value, and the block
// stays the caller's to write and free.
TEST(LargeBlock, ReleasesOnlyTheWholePagesWithinTheRange) {
  constexpr std::size_t kPage = 4096, kBytes = 3 * 1024 * 1024;
  const struct {
    std::size_t from, size;
  } cases[] = {{0, 0},
               {1, kPage},                  // no whole page
               {kPage + 1, 2 * kPage - 2},  // none either
               {kPage - 1, 2 * kPage + 2},  // two
               {2 * kPage, kPage},          // exactly one
               {5 * kPage + 7, 600 * kPage},
               {100, kBytes - 100}};  // up to the block's end
  const LargeBlock block = AllocateLarge(kBytes);
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block.data) % kPage, 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "+" + std::to_string(c.size));
    std::memset(block.data, 0x5A, kBytes);
    ReleasePages(block.data + c.from, c.size);
    const std::size_t first = (c.from + kPage - 1) / kPage * kPage;
    const std::size_t last = (c.from + c.size) / kPage * kPage;
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < kBytes; ++k) {
      const char expected = k >= first && k < last ? 0 : 0x5A;
      if (block.data[k] != expected) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
  }
  FreeLarge(block.data, kBytes);
}

}  // namespace
}  // namespace yomiku::platform
