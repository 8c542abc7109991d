/*
 * Pins down how IniFile parses, looks up, edits and rewrites settings text, first in memory and
 * then on real files. The table-driven suites build an object with fromBytes and compare what
 * text() or a read returns, so they need no disk. The IniFileOnDisk tests work in a temporary
 * folder and compare raw bytes. Edits stay in the object until updateFile puts them on disk, so
 * those tests write their values first and call it last. Text is handled as Shift_JIS bytes,
 * spelled as hex escapes or through the _sjis literal.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/file_io.h"

namespace yomiku::platform {
namespace {

using namespace std::string_literals;
using namespace yomiku::literals;
namespace fs = std::filesystem;

// Binary mode keeps CR and LF as they are. A file that cannot be opened yields an empty string
// instead of an error, so a caller comparing against a fixture must first check that it got
// something.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates an existing file. The view's length decides how much goes out, so a NUL inside the
// bytes is written too, and the stream closes on return, which makes the content visible to the
// IniFile opened next.
void writeBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for each test, removed afterwards.
class IniFileOnDisk : public ::testing::Test {
 protected:
  // mkdtemp overwrites the six X's in the buffer it is given, hence the mutable string. If it
  // fails, the fatal assertion leaves dir_ empty and googletest skips the test body.
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "yomiku-ini-XXXXXX").native();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir_ = name;
  }
  // Emptying a folder needs write permission on it, so the owner's rights are added back before
  // the removal, in case a test took them away. Errors go to ec, so a failed clean-up does not
  // throw out of the fixture.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// ---------------------------------------------------------------------------
// Reading and writing back: the text read, and what the rewrite makes of it.

struct RewriteCase {
  const char* what;
  std::string read;
  // The exact bytes expected from text(). Each section ends with an empty line, so a bare "[S]"
  // already becomes "[S]\r\n\r\n".
  std::string written;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const RewriteCase& c, std::ostream* os) {
  *os << c.what;
}

class IniRewrite : public ::testing::TestWithParam<RewriteCase> {};

// text() is composed from the parsed sections and lines, not from the bytes read, so each
// difference between the two strings is a normalisation that a user's file undergoes at its first
// rewrite.
TEST_P(IniRewrite, WritesBackWhatItHolds) {
  EXPECT_EQ(IniFile::fromBytes(GetParam().read).text(), GetParam().written);
}

// Trimming works from the outside in: the padded header is cut to "[\t S \x1f]", recognised by its
// first and last byte, and then its name is cut to "S". "[x" has no closing bracket and stays a
// keyless line. In "C=3\n\rD=4" the LF and the CR end two lines, and the empty one between them is
// dropped. Literals holding a NUL need the s suffix, since a plain literal would be cut there.
// Tests are named by index because the descriptions contain characters that test names may not
// have.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniRewrite,
    ::testing::Values(
        RewriteCase{"empty text", "", ""},
        RewriteCase{"section without lines", "[S]", "[S]\r\n\r\n"},
        RewriteCase{"CR LF, CR and LF each end a line", "[S]\rA=1\nB=2\r\nC=3\n\rD=4",
                    "[S]\r\nA=1\r\nB=2\r\nC=3\r\nD=4\r\n\r\n"},
        RewriteCase{"lines before the first section are lost", "top=1\r\nfree text\r\n[S]\r\nk=v",
                    "[S]\r\nk=v\r\n\r\n"},
        RewriteCase{"comments and blank lines are lost",
                    "; head\r\n[S]\r\n;x\r\n\r\n \t \r\n  ;indented\r\nk=v\r\n;tail",
                    "[S]\r\nk=v\r\n\r\n"},
        RewriteCase{"bytes up to the space trimmed around lines, names and values",
                    "\x01\x1f [\t S \x1f]\x20\x1f\r\n\x1f k \t=\x01 v w \x20\r\n",
                    "[S]\r\nk=v w\r\n\r\n"},
        RewriteCase{"0x7F is above the space and stays", "[S]\r\nk=v\x7f\r\n\x7f[T]",
                    "[S]\r\nk=v\x7f\r\n\x7f[T]\r\n\r\n"},
        RewriteCase{"a full-width space (81 40) is not trimmed", "[S]\r\nk=\x81\x40x\x81\x40",
                    "[S]\r\nk=\x81\x40x\x81\x40\r\n\r\n"},
        RewriteCase{"keyless lines kept in place, trimmed", "[S]\r\n  just text \r\nk=v\r\n[x",
                    "[S]\r\njust text\r\nk=v\r\n[x\r\n\r\n"},
        RewriteCase{"the value runs to the end of the line, = included", "[S]\r\nk = a = b ",
                    "[S]\r\nk=a = b\r\n\r\n"},
        RewriteCase{"empty name and empty value",
                    "[S]\r\n=v\r\nk=\r\n=", "[S]\r\n=v\r\nk=\r\n=\r\n\r\n"},
        RewriteCase{"a section met twice gives two sections", "[S]\r\na=1\r\n[s]\r\na=2\r\n[S]",
                    "[S]\r\na=1\r\n\r\n[s]\r\na=2\r\n\r\n[S]\r\n\r\n"},
        RewriteCase{"odd section headers", "[]\r\n[\r\n[a=b]\r\nk=v\r\n[[x]]",
                    "[]\r\n[\r\n\r\n[a=b]\r\nk=v\r\n\r\n[[x]]\r\n\r\n"},
        // A header is told by its last byte: 83 5D (ゾ) closes it. Telling it
        // by characters would make "[\x83 ]" a header that its own rewrite
        // "[\x83]" no longer is.
        RewriteCase{"the last byte closes a header, whatever character it is part of",
                    "[\x83\x5D\r\nk=v\r\n[\x83 ]\r\nw=1",
                    "[\x83]\r\nk=v\r\n\r\n[\x83]\r\nw=1\r\n\r\n"},
        RewriteCase{"a NUL ends the text", "[S]\r\na=1\0\r\nb=2\r\n[T]\r\nc=3"s,
                    "[S]\r\na=1\r\n\r\n"},
        RewriteCase{"garbage before a NUL gives nothing", "\xff\xfe[\0General]\r\nk=v"s, ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A rewrite keeps only what was read as text: a file cut short by a NUL, or
// holding control bytes that trimming drops, is not read whole.
TEST(IniFileReadWhole, TextToItsEndIsReadWhole) {
  const struct {
    std::string bytes;
    // Tab, CR, LF, 0x7F and bytes above it leave this true. The escape sequence shows why other
    // control bytes do not: the ESC opening the value lies below the space, so trimming takes it
    // off and a rewrite would hold "$B$..." without it.
    bool whole;
  } cases[] = {
      {"", true},
      {"[S]\r\nk=v\t\r\n\n\r", true},
      {"[S]\r\nk=\x81\x40\xff\x7f", true},
      {"[S]\r\nk=v\0[T]\r\nmine=1"s, false},
      {"\0"s, false},
      {"[S]\r\nk=v\x01", false},
      {"[S]\r\nk=\x1b$B$\"\x1b(B", false},
      {"[S]\x1a", false},
  };
  for (const auto& c : cases) {
    // PrintToString shows NULs and control bytes as escapes, so the failing case can be recognised
    // in the output.
    EXPECT_EQ(IniFile::fromBytes(c.bytes).readWhole(), c.whole) << testing::PrintToString(c.bytes);
  }
}

// ---------------------------------------------------------------------------
// Which entry a read finds.

struct LookupCase {
  const char* what;
  std::string read;
  std::string section;
  std::string key;
  std::string found;  // "<default>" when nothing matches
};
void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.what;
}

class IniLookup : public ::testing::TestWithParam<LookupCase> {};

// No case stores "<default>" as a value, so a miss cannot be confused with an entry that was found
// empty, which must return "".
TEST_P(IniLookup, FindsTheEntry) {
  const auto& c = GetParam();
  EXPECT_EQ(IniFile::fromBytes(c.read).readString(c.section, c.key, "<default>"), c.found)
      << c.what;
}

// The section is chosen first and the key is then sought in that section alone. With a=1 under [S]
// and b=2 under a later [s], reading "a" therefore gives the default and does not go back to the
// first section. Within the section the last match wins: k=1 followed by K=2 reads as 2. Case
// folding has to step over whole characters, because 0x41 is the letter A when it stands alone but
// part of another character after 0x83.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniLookup,
    ::testing::Values(
        LookupCase{"plain", "[General]\r\nCountPerPage=30", "General", "CountPerPage", "30"},
        LookupCase{"names ignore ASCII case", "[gEnErAl]\r\ncountperpage=30", "General",
                   "CountPerPage", "30"},
        LookupCase{"missing section", "[General]\r\nk=v", "Font", "k", "<default>"},
        LookupCase{"missing key", "[General]\r\nk=v", "General", "x", "<default>"},
        LookupCase{"lines before the first section belong to no section", "k=v\r\n[S]", "", "k",
                   "<default>"},
        LookupCase{"an empty value is a value", "[S]\r\nFontName=", "S", "FontName", ""},
        LookupCase{"the last of several matching entries", "[S]\r\nk=1\r\nK=2\r\nother=3", "S", "k",
                   "2"},
        LookupCase{"the later of two sections, even without the key",
                   "[S]\r\na=1\r\n[OTHER]\r\n[s]\r\nb=2", "S", "a", "<default>"},
        LookupCase{"the later of two sections holds the value",
                   "[S]\r\nb=1\r\n[OTHER]\r\n[s]\r\nb=2", "S", "b", "2"},
        LookupCase{"a keyless line gives no key", "[S]\r\nk", "S", "k", "<default>"},
        LookupCase{"no key is made of a comment", "[S]\r\n;k=v", "S", ";k", "<default>"},
        // ア is 83 41, ャ is 83 61: their second bytes differ only in ASCII case.
        LookupCase{"second bytes of two-byte characters match exactly", "[S]\r\n\x83\x41=1", "S",
                   "\x83\x61", "<default>"},
        LookupCase{"ASCII letters after a two-byte character ignore case",
                   "[\x83\x41x]\r\n\x83\x41Key=1", "\x83\x41X", "\x83\x41KEY", "1"},
        LookupCase{"full-width letters are not folded", "[S]\r\n\x82\x60=1", "S", "\x82\x81",
                   "<default>"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------
// Numbers, switches and colours.

struct IntegerCase {
  std::string value;
  std::int32_t read;  // with the default 77
};
void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << '"' << c.value << '"';
}

class IniInteger : public ::testing::TestWithParam<IntegerCase> {};

// None of the valid forms equals 77, so that result means the text was rejected. The value passes
// through the line parser first, which trims its ends but leaves inner spaces such as the one in
// "- 5".
TEST_P(IniInteger, ReadsTheValue) {
  const auto ini = IniFile::fromBytes("[S]\r\nk=" + GetParam().value);
  EXPECT_EQ(ini.readInteger("S", "k", 77), GetParam().read);
}

// Decimal input must fit a signed 32-bit integer, while hexadecimal may fill all 32 bits and is
// then reinterpreted: $80000005 is 2147483653, and subtracting 4294967296 gives -2147483643. The
// size of the number counts, not its digits, so 0x000000000001 is still 1. A sign is accepted
// before decimal digits but not before a hexadecimal prefix. The longest numbers overflow 64 bits
// as well, so a conversion through a wider type has to detect that too.
INSTANTIATE_TEST_SUITE_P(
    Forms, IniInteger,
    ::testing::Values(IntegerCase{"20", 20}, IntegerCase{"+5", 5}, IntegerCase{"-5", -5},
                      IntegerCase{"007", 7}, IntegerCase{"-0", 0},
                      IntegerCase{"2147483647", 2147483647}, IntegerCase{"-2147483648", INT32_MIN},
                      IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"$ff", 255},
                      IntegerCase{"0x000000000001", 1},
                      // Hexadecimal is the 32-bit pattern: the colour forms of the file.
                      IntegerCase{"$80000005", -2147483643}, IntegerCase{"0xFFFFFFFF", -1},
                      // Not a number: the default.
                      IntegerCase{"", 77}, IntegerCase{"true", 77}, IntegerCase{"12abc", 77},
                      IntegerCase{"1e3", 77}, IntegerCase{"- 5", 77}, IntegerCase{"-", 77},
                      IntegerCase{"+", 77}, IntegerCase{"0x", 77}, IntegerCase{"$", 77},
                      IntegerCase{"0xg", 77}, IntegerCase{"-0x5", 77}, IntegerCase{"-$5", 77},
                      IntegerCase{"x10", 77}, IntegerCase{"\x82\x4f", 77},  // full-width 0
                      // Outside 32 bits: the default, not a wrapped or clamped number.
                      IntegerCase{"2147483648", 77}, IntegerCase{"-2147483649", 77},
                      IntegerCase{"99999999999999999999", 77}, IntegerCase{"0x100000000", 77},
                      IntegerCase{"$FFFFFFFFFFFFFFFFF", 77}));

TEST(IniFileValues, BooleansAreIntegers) {
  const auto ini = IniFile::fromBytes(
      "[S]\r\nzero=0\r\none=1\r\ntwo=2\r\nminus=-1\r\nhex=$10\r\nword=true\r\nempty=");
  // Both fallbacks are tried because one alone could hide an error: a readable value must give the
  // same answer twice, while an unreadable or missing one must follow the fallback. Any nonzero
  // integer counts as true, including -1 and $10, which is 16.
  for (const bool fallback : {false, true}) {
    EXPECT_FALSE(ini.readBool("S", "zero", fallback));
    EXPECT_TRUE(ini.readBool("S", "one", fallback));
    EXPECT_TRUE(ini.readBool("S", "two", fallback));
    EXPECT_TRUE(ini.readBool("S", "minus", fallback));
    EXPECT_TRUE(ini.readBool("S", "hex", fallback));
    EXPECT_EQ(ini.readBool("S", "word", fallback), fallback);
    EXPECT_EQ(ini.readBool("S", "empty", fallback), fallback);
    EXPECT_EQ(ini.readBool("S", "missing", fallback), fallback);
  }
}

// The signed decimal and the hexadecimal spelling of one pattern must give the same colour:
// -2147483643 plus 4294967296 is 2147483653, or 0x80000005. A colour without the top bit is plain
// decimal, 16744512 being 0x00FF8040.
TEST(IniFileValues, ColoursKeepAllThirtyTwoBits) {
  const auto ini = IniFile::fromBytes(
      "[C]\r\nwindow=-2147483643\r\nhex=$80000005\r\nrgb=16744512\r\nbad=clWindow");
  EXPECT_EQ(ini.readColor("C", "window", 0), 0x80000005u);
  EXPECT_EQ(ini.readColor("C", "hex", 0), 0x80000005u);
  EXPECT_EQ(ini.readColor("C", "rgb", 0), 0x00FF8040u);
  EXPECT_EQ(ini.readColor("C", "bad", 0x80000005u), 0x80000005u);
  EXPECT_EQ(ini.readColor("C", "missing", 0x80000005u), 0x80000005u);
}

TEST(IniFileValues, WrittenForms) {
  auto ini = IniFile::fromBytes("");
  ini.writeInteger("S", "int", -5);
  ini.writeInteger("S", "min", INT32_MIN);
  ini.writeBool("S", "yes", true);
  ini.writeBool("S", "no", false);
  // Colours go out as signed decimals. Written unsigned, this one would be 2147483653, which the
  // integer reader turns down as outside 32 bits, and the colour would be lost at the next start.
  ini.writeColor("S", "window", 0x80000005u);
  ini.writeColor("S", "rgb", 0x00FF8040u);
  ini.writeString("S", "text", "\x82\x6c\x82\x72 x");
  ini.writeString("S", "empty", "");
  EXPECT_EQ(ini.text(),
            "[S]\r\nint=-5\r\nmin=-2147483648\r\nyes=1\r\nno=0\r\nwindow=-2147483643\r\n"
            "rgb=16744512\r\ntext=\x82\x6c\x82\x72 x\r\nempty=\r\n\r\n");
}

// ---------------------------------------------------------------------------
// Where a written value goes.

struct WriteCase {
  const char* what;
  std::string read;
  std::string section, key, value;
  std::string written;
};
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.what;
}

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

// Checks the resulting text and then reads the value back, since a write has to land on the very
// entry that a lookup finds: the last match in the last section of that name.
TEST_P(IniWrite, PutsTheValueInPlace) {
  const auto& c = GetParam();
  auto ini = IniFile::fromBytes(c.read);
  ini.writeString(c.section, c.key, c.value);
  EXPECT_EQ(ini.text(), c.written) << c.what;
  EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.value) << c.what;
}

// Replacing an entry takes over the caller's spelling of the key but leaves the header as it was,
// so "COUNTPERPAGE=30" becomes "CountPerPage=30" under "[general]". The earlier countperpage=5
// stays, as reads do not reach it. A new key goes after the last line of its section, before the
// empty line that closes it.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniWrite,
    ::testing::Values(
        WriteCase{"replaced in place", "[S]\r\na=1\r\nb=2", "S", "a", "9",
                  "[S]\r\na=9\r\nb=2\r\n\r\n"},
        WriteCase{"the last match replaced, the key spelled as written",
                  "[general]\r\ncountperpage=5\r\nx\r\nCOUNTPERPAGE=30\r\ny=1", "General",
                  "CountPerPage", "30",
                  "[general]\r\ncountperpage=5\r\nx\r\nCountPerPage=30\r\ny=1\r\n\r\n"},
        WriteCase{"a new key at the end of its own section", "[A]\r\na=1\r\n[B]\r\nb=1", "A", "n",
                  "2", "[A]\r\na=1\r\nn=2\r\n\r\n[B]\r\nb=1\r\n\r\n"},
        WriteCase{"a new key in the later of two sections", "[A]\r\na=1\r\n[B]\r\n[a]\r\nb=1", "A",
                  "n", "2", "[A]\r\na=1\r\n\r\n[B]\r\n\r\n[a]\r\nb=1\r\nn=2\r\n\r\n"},
        WriteCase{"a new section at the end of the file", "[A]\r\na=1", "B", "k", "v",
                  "[A]\r\na=1\r\n\r\n[B]\r\nk=v\r\n\r\n"},
        WriteCase{"a keyless line of the key's name is no entry", "[S]\r\nk", "S", "k", "1",
                  "[S]\r\nk\r\nk=1\r\n\r\n"},
        WriteCase{"into an empty file", "", "S", "k", "", "[S]\r\nk=\r\n\r\n"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------
// The program's own settings file.

const fs::path kFirstCloseFixture = fs::path(YOMIKU_TEST_DATA_DIR) / "data" / "first_close.ini";

// What the program writes at close, from controls holding their defaults.
void writeDefaultSettings(IniFile& ini) {
  constexpr std::uint32_t windowBackground = 0x80000005u;
  // The order of these calls is part of the expected result: in an empty file new sections and
  // keys are appended as they arrive, and the outcome is compared byte for byte with the fixture.
  ini.writeInteger("General", "CountPerPage", 20);
  ini.writeBool("General", "CreateBackupFile", false);
  ini.writeBool("General", "ShowGridLine", false);
  ini.writeBool("General", "ShowDebugOutString", true);
  ini.writeInteger("General", "DefaultCharSet", 0);
  ini.writeInteger("General", "DefaultReturnCode", 0);
  ini.writeString("Font", "FontName", u8"ＭＳ ゴシック"_sjis);
  ini.writeInteger("Font", "FontSize", 9);
  ini.writeBool("Color", "ColorYomi", false);
  ini.writeBool("Color", "ColorYomiOddEven", false);
  ini.writeBool("Color", "ColorYomiEmptyLine", false);
  ini.writeBool("Color", "ColorWords", false);
  ini.writeBool("Color", "ColorWordsOddEven", false);
  ini.writeBool("Color", "ColorWordsSpace", false);
  ini.writeColor("Color", "ColorOddLine", windowBackground);
  ini.writeColor("Color", "ColorEvenLine", windowBackground);
  ini.writeColor("Color", "ColorEmptyLine", windowBackground);
}

TEST_F(IniFileOnDisk, FirstStartCreatesAnEmptyFileAndFirstCloseTheDefaults) {
  const fs::path file = dir_ / "yomiku.ini";

  // Start-up: nothing to read, nothing written but the file itself.
  IniFile atStart(file);
  // A missing file is no error when opening; the object is simply empty and each read returns its
  // default.
  EXPECT_EQ(atStart.readInteger("General", "CountPerPage", 20), 20);
  atStart.updateFile();
  // Asserted before the size is taken, because file_size throws when the file does not exist.
  ASSERT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(fs::file_size(file), 0u);

  // Close: the seventeen settings, read afresh from the (empty) file.
  IniFile atClose(file);
  writeDefaultSettings(atClose);
  atClose.updateFile();
  const std::string fixture = readBytes(kFirstCloseFixture);
  // A missing fixture would read as an empty string, so this stops the test with the path instead
  // of a confusing mismatch.
  ASSERT_FALSE(fixture.empty()) << kFirstCloseFixture;
  EXPECT_EQ(readBytes(file), fixture);

  // The next start reads them back and rewrites the same bytes.
  IniFile nextStart(file);
  EXPECT_EQ(nextStart.readString("Font", "FontName", ""), u8"ＭＳ ゴシック"_sjis);
  EXPECT_TRUE(nextStart.readBool("General", "ShowDebugOutString", false));
  EXPECT_EQ(nextStart.readColor("Color", "ColorEmptyLine", 0), 0x80000005u);
  // Rewriting must be stable: text that updateFile produced comes back unchanged when it is read
  // and written again without edits.
  nextStart.updateFile();
  EXPECT_EQ(readBytes(file), fixture);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "a temporary file was left behind";
}

// The lowercase [general] receives the writes meant for General. CountPerPage replaces its old
// line in place, Mine=1 keeps its position and the five missing keys follow it. Font and Color do
// not exist yet, so they come after [Extra], and that tail equals the fixture from "[Font]" on.
TEST_F(IniFileOnDisk, RewriteKeepsUnknownEntriesAndDropsComments) {
  const fs::path file = dir_ / "yomiku.ini";
  writeBytes(file, ";x\r\n[general]\r\ncountperpage=30\r\nMine=1\r\n[Extra]\r\nkeep\n");
  IniFile ini(file);
  EXPECT_EQ(ini.readInteger("General", "CountPerPage", 20), 30);
  writeDefaultSettings(ini);
  ini.updateFile();
  const std::string fixture = readBytes(kFirstCloseFixture);
  // Guards the substr call below, which would throw if the search had returned npos.
  ASSERT_NE(fixture.find("[Font]"), std::string::npos);
  EXPECT_EQ(readBytes(file),
            "[general]\r\nCountPerPage=20\r\nMine=1\r\nCreateBackupFile=0\r\nShowGridLine=0\r\n"
            "ShowDebugOutString=1\r\nDefaultCharSet=0\r\nDefaultReturnCode=0\r\n\r\n"
            "[Extra]\r\nkeep\r\n\r\n" +
                fixture.substr(fixture.find("[Font]")));
}

TEST_F(IniFileOnDisk, HugeLinesAreReadWhole) {
  const fs::path file = dir_ / "yomiku.ini";
  // 4 MiB of value, followed in the file by a comment line of 1 MiB. FontSize stands after both
  // and differs from its default of 9, so reading 12 proves that parsing went on past them.
  const std::string longValue(4 << 20, 'x');
  writeBytes(file, "[Font]\r\nFontName=" + longValue + "\r\n" + std::string(1 << 20, ';') +
                       "\r\nFontSize=12");
  IniFile ini(file);
  EXPECT_EQ(ini.readString("Font", "FontName", ""), longValue);
  EXPECT_EQ(ini.readInteger("Font", "FontSize", 9), 12);
}

TEST_F(IniFileOnDisk, ExistingButUnreadableIsAnOpenErrorNamingTheFullPath) {
  // A folder where the file should be, named relative to the current folder.
  const fs::path saved = fs::current_path();
  // The current folder belongs to the whole process, so it is put back before the message is
  // checked and before TearDown removes the folder. If no error is thrown, message stays empty and
  // the comparison fails.
  fs::current_path(dir_);
  fs::create_directory("yomiku.ini");
  std::string message;
  try {
    IniFile ini("yomiku.ini");
  } catch (const EFOpenError& e) {
    message = e.message();
  }
  fs::current_path(saved);
  EXPECT_EQ(message,
            FormatMessage(u8"ファイル %s は開けません"_sjis, (dir_ / "yomiku.ini").native()));
}

TEST_F(IniFileOnDisk, BytesNotReadWholeAreCopiedAsTheyWere) {
  const std::string bytes = "[General]\r\nCountPerPage=30\r\n\0\r\n[Mine]\r\nKeep=1\r\n"s;
  writeBytes(dir_ / "yomiku.ini", bytes);
  writeBytes(dir_ / "yomiku.ini.bak", "an older copy");
  const IniFile ini(dir_ / "yomiku.ini");
  ASSERT_FALSE(ini.readWhole());
  // The copy is taken before the update. The NUL ends the text after CountPerPage, so the
  // rewritten file no longer holds [Mine], and the backup is then the one place where it survives.
  // An older backup is replaced, not appended to.
  ini.writeBytesReadTo(dir_ / "yomiku.ini.bak");
  EXPECT_EQ(readBytes(dir_ / "yomiku.ini.bak"), bytes);
  ini.updateFile();
  EXPECT_EQ(readBytes(dir_ / "yomiku.ini"), "[General]\r\nCountPerPage=30\r\n\r\n");
}

TEST_F(IniFileOnDisk, FileWithoutReadPermissionIsAnOpenError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000";
  const fs::path file = dir_ / "yomiku.ini";
  writeBytes(file, "[S]\r\nk=v");
  // The file can still be removed afterwards, because deleting it takes rights on the folder and
  // not on the file itself.
  fs::permissions(file, fs::perms::none);
  // The braces matter: "IniFile(file);" as a statement would declare a new variable called file
  // instead of opening the path.
  EXPECT_THROW(IniFile{file}, EFOpenError);
}

TEST_F(IniFileOnDisk, FailedUpdateIsACreateErrorNamingTheFile) {
  // A path whose parent is a regular file: no one can create it.
  writeBytes(dir_ / "plain", "");
  const fs::path underFile = dir_ / "plain" / "yomiku.ini";
  // The second argument sets the target of updateFile without reading it, so the object can be
  // built although the path cannot exist.
  auto ini = IniFile::fromBytes("[S]\r\nk=v", underFile);
  try {
    ini.updateFile();
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.message(),
              FormatMessage(u8"ファイル %s を作成できません"_sjis, underFile.native()));
  }

  // A folder standing where the file should be is left alone.
  fs::create_directory(dir_ / "folder.ini");
  EXPECT_THROW(IniFile::fromBytes("[S]", dir_ / "folder.ini").updateFile(), EFCreateError);
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.ini"));
}

TEST_F(IniFileOnDisk, WriteFailingPartWayLeavesTheOldFile) {
  // Works for root too: the file size limit makes the write itself fail.
  const fs::path file = dir_ / "yomiku.ini";
  writeBytes(file, "[S]\r\nk=old\r\n\r\n");
  auto ini = IniFile::fromBytes("[S]\r\nk=" + std::string(4096, 'n'), file);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Lowering the soft limit alone lets an unprivileged process raise it again afterwards. The new
  // text is over 4096 bytes, so a limit of 100 stops it part of the way through.
  small.rlim_cur = 100;
  // By default SIGXFSZ ends the process. It has to be ignored before the limit is lowered, so that
  // the oversized write returns an error that updateFile can report, and its handler comes back
  // after the limit is restored.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(ini.updateFile(), EFCreateError);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(readBytes(file), "[S]\r\nk=old\r\n\r\n");
  // The settings file must be the single entry in the folder, so a failed update has to clean up
  // after itself as well as spare the old content.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "a temporary file was left behind";
}

TEST_F(IniFileOnDisk, UnwritableFolderLeavesTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a folder of mode 555";
  const fs::path file = dir_ / "yomiku.ini";
  writeBytes(file, "[S]\r\nk=old\r\n\r\n");
  auto ini = IniFile(file);
  ini.writeString("S", "k", "new");
  // The file itself stays writable for its owner, and an overwrite in place would succeed. The
  // expected error therefore relies on updateFile having to create a new entry in the folder.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(ini.updateFile(), EFCreateError);
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(readBytes(file), "[S]\r\nk=old\r\n\r\n");
}

TEST_F(IniFileOnDisk, UpdateKeepsPermissionsAndFollowsLinks) {
  const fs::path real = dir_ / "real.ini";
  const fs::path link = dir_ / "yomiku.ini";
  writeBytes(real, "[S]\r\nk=old");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A relative link target is resolved from the folder of the link, not from the current folder,
  // so this points to the file written above.
  fs::create_symlink("real.ini", link);

  IniFile ini(link);
  EXPECT_EQ(ini.readString("S", "k", ""), "old");
  ini.writeString("S", "k", "new");
  ini.updateFile();

  // Replacing the link's own name would leave a regular file here and the old text in real.ini, so
  // the link and its target are both checked.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readBytes(real), "[S]\r\nk=new\r\n\r\n");
  EXPECT_EQ(fs::status(real).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// ---------------------------------------------------------------------------

TEST(SettingsFilePath, ReplacesTheExtensionOfTheProgramFile) {
  // What follows the last "." of the file name is replaced, so "yomiku.tar.gz" keeps its ".tar". A
  // name that begins with its only "." counts as all extension and gives ".ini", whereas
  // std::filesystem's replace_extension would treat ".yomiku" as a stem and append to it.
  const struct {
    const char* program;
    const char* settings;
  } cases[] = {
      {"/opt/yomiku/yomiku.exe", "/opt/yomiku/yomiku.ini"},
      {"/opt/yomiku/yomiku", "/opt/yomiku/yomiku.ini"},
      {"/opt/v1.2/yomiku", "/opt/v1.2/yomiku.ini"},  // a "." of the folder is no extension
      {"/opt/yomiku.tar.gz", "/opt/yomiku.tar.ini"},
      {"/opt/yomiku.", "/opt/yomiku.ini"},
      {"/opt/.yomiku", "/opt/.ini"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettingsFilePath(c.program), fs::path(c.settings)) << c.program;
  }
  // A relative program path comes back absolute, resolved against the current folder, so later
  // changes of that folder do not move the settings file.
  EXPECT_EQ(SettingsFilePath("bin/yomiku"), fs::current_path() / "bin" / "yomiku.ini");
}

}  // namespace
}  // namespace yomiku::platform
