// The settings file's parser on any bytes: reading every kind of value, writing
// one and rewriting must neither crash nor lose what was written, and whether
// the bytes were read whole must be told right.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using yomiku::platform::IniFile;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto ini = IniFile::fromBytes(bytes);

  (void)ini.readInteger("General", "CountPerPage", 20);
  (void)ini.readBool("general", "ShowGridLine", false);
  (void)ini.readString("Font", "FontName", "");
  (void)ini.readColor("Color", "ColorOddLine", 0x80000005u);
  (void)ini.readString("", "", "");

  ini.writeInteger("General", "CountPerPage", -2147483647 - 1);
  ini.writeString("Font", "FontName", "\x82\x6c\x82\x72");
  const std::string text = ini.text();

  // A file is not read whole exactly when it holds a NUL or a control byte
  // other than TAB, CR and LF; its rewrite then loses part of it.
  const bool textOnly = std::none_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 && b != '\t' && b != '\r' && b != '\n';
  });
  if (ini.readWhole() != textOnly) std::abort();

  // What was written is read back from the rewritten text, and a file read
  // whole is rewritten into one that is read whole again: the copy kept of a
  // file that was not is made once, not at every start.
  const auto again = IniFile::fromBytes(text);
  if (textOnly && !again.readWhole()) std::abort();
  if (again.readInteger("GENERAL", "countperpage", 0) != -2147483647 - 1 ||
      again.readString("Font", "FontName", "") != "\x82\x6c\x82\x72" || again.text() != text) {
    std::abort();
  }
  return 0;
}
