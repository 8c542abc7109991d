#include "platform/sjis_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/file_io.h"

namespace yomiku::platform {
namespace {

using namespace std::string_literals;
using namespace yomiku::literals;

// What Linux input methods type must reach the file as the Windows code page
// has it, whichever of the look-alike characters they produce.
TEST(SjisText, TypedTextBecomesTheWindowsBytes) {
  const struct {
    const char* what;
    std::string utf8;
    std::string sjis;
  } cases[] = {
      {"U+301C wave dash", "\u301C", "\x81\x60"},
      {"U+FF5E full-width tilde", "\uFF5E", "\x81\x60"},
      {"U+2212 minus sign", "\u2212", "\x81\x7C"},
      {"backslash stays 5C", "C:\\dic", "C:\\dic"},
      {"kana and kanji", "\u3088\u307F\u8A9E", "\x82\xe6\x82\xdd\x8c\xea"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToSjis(c.utf8), c.sjis) << c.what;
}

TEST(SjisText, TextShiftJisCannotHoldIsRefused) {
  EXPECT_EQ(Utf8ToSjis("ok \U0001F600"), std::nullopt);  // emoji
  EXPECT_EQ(Utf8ToSjis("\u00E9"), std::nullopt);         // é
  EXPECT_EQ(Utf8ToSjis("bad \xff utf-8"), std::nullopt);
  EXPECT_EQ(Utf8ToSjis("cut \xe3\x81"), std::nullopt);
  // Only where a message shows a name is it written with "?".
  EXPECT_EQ(Utf8ToSjisLossy("a\u00E9b\U0001F600c"), "a?b?c");
}

TEST(SjisText, FileBytesAlwaysShow) {
  EXPECT_EQ(SjisToUtf8("\x81\x60"), "\uFF5E");
  EXPECT_EQ(SjisToUtf8("a\\b"), "a\\b");
  EXPECT_EQ(SjisToUtf8("\xb1\xb2"), "\uFF71\uFF72");  // half-width katakana
  // A lead byte without its second byte, and bytes no code uses.
  EXPECT_EQ(SjisToUtf8("x\x82"), "x\uFFFD");
  EXPECT_EQ(SjisToUtf8("\xa0"s), "\uFFFD");
  // Only the lead byte is lost: an ASCII byte after it is a character.
  EXPECT_EQ(SjisToUtf8("\x82\x20z"), "\uFFFD z");
  EXPECT_EQ(SjisToUtf8("a\0b"s), "a\0b"s);
}

TEST(FileIo, MissingFileIsAnOpenErrorWithItsPath) {
  const std::filesystem::path missing =
      std::filesystem::temp_directory_path() / "yomiku-no-such-dir" / "migemo-dict";
  try {
    (void)ReadWholeFile(missing);
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.message(), std::string(u8"ファイル "_sjis) + missing.native() +
                               std::string(u8" は開けません"_sjis));
  }
}

// A named pipe would hold the open until someone writes to it, and a device
// such as /dev/zero would be read until memory runs out: neither is a file.
TEST(FileIo, WhatIsNoPlainFileIsAnOpenErrorAtOnce) {
  std::string dir = (std::filesystem::temp_directory_path() / "yomiku-io-XXXXXX").native();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::filesystem::path fifo = std::filesystem::path(dir) / "migemo-dict";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/zero")}) {
    SCOPED_TRACE(path.native());
    EXPECT_THROW((void)ReadWholeFile(path), EFOpenError);
  }
  std::filesystem::remove_all(dir);
}

// A large file is read in shares on several threads, the last one shorter,
// and the part of the buffer in 4 KiB pages (all of a small one, the end of
// one whose last huge page would be mostly empty) in shares of its own: a
// share in the wrong place or one byte lost at a share's edge shows.
TEST(FileIo, ReadsEveryByte) {
  std::string name = (std::filesystem::temp_directory_path() / "yomiku-io-XXXXXX").native();
  const int fd = ::mkstemp(name.data());
  ASSERT_GE(fd, 0);
  ::close(fd);
  std::string small;
  for (int i = 0; i < 256; ++i) small += static_cast<char>(i);
  small += std::string(200000, '\x81');
  std::string large((std::size_t{17} << 20) + 3, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) {
    large[i] = static_cast<char>(i * 7 + (i >> 12) + (i >> 20));
  }
  // Three shares, the last of one byte.
  std::string three = large.substr(0, (std::size_t{12} << 20) + 1);
  // A huge page, then two shares of small pages.
  std::string tail = large.substr(0, (std::size_t{2} << 20) + (std::size_t{700} << 10) + 5);
  // Small pages only, in four shares, and a small end too short for two.
  std::string smallOnly = large.substr(0, (std::size_t{3} << 19) + 1);
  std::string shortTail = large.substr(0, (std::size_t{2} << 20) + (std::size_t{300} << 10));
  std::string empty;
  for (const std::string* bytes : {&small, &three, &large, &tail, &smallOnly, &shortTail, &empty}) {
    SCOPED_TRACE(bytes->size());
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    EXPECT_TRUE(ReadWholeFile(name).view() == *bytes);
  }
  std::filesystem::remove(name);
}

// A file of /proc says its size is 0; it is read to its end all the same.
TEST(FileIo, FileWhoseSizeSaysNothingIsReadToItsEnd) {
  const TextBuffer status = ReadWholeFile("/proc/self/status");
  EXPECT_EQ(status.view().substr(0, 5), "Name:");
  EXPECT_NE(status.view().find("\nPid:"), std::string_view::npos);
}

}  // namespace
}  // namespace yomiku::platform
