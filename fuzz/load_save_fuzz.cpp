// A load and a save of any bytes, twice: the second save must write what the
// first wrote, byte for byte, unless the load or the save refused the bytes
// with its message. Nothing may crash or read past the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dictionary/char_table.h"
#include "dictionary/file_format.h"
#include "dictionary/load_dictionary.h"
#include "dictionary/loadable_text.h"
#include "dictionary/save_order.h"
#include "platform/byte_sink.h"
#include "platform/errors.h"

namespace dict = yomiku::dictionary;

namespace {

struct MemorySink : yomiku::platform::ByteSink {
  std::string bytes;
  std::size_t write(std::string_view more) override {
    bytes += more;
    return more.size();
  }
};

// The file a load and a save in the file's own code and line breaks give;
// nothing when either refuses the bytes.
std::optional<std::string> LoadAndSave(std::string bytes) {
  dict::LoadedDictionary loaded;
  try {
    loaded = dict::LoadDictionary(std::move(bytes), nullptr, nullptr);
  } catch (const dict::RefusedFile&) {
    return std::nullopt;
  } catch (const dict::CharTableFull&) {
    return std::nullopt;
  }
  const dict::FileFormat format = dict::SaveFormat(loaded.format, 0, 0);
  MemorySink sink;
  try {
    dict::BuildSaveList(loaded.entries, [](std::string_view) {
    }).SaveToStreamLB(sink, format, loaded.table);
  } catch (const yomiku::platform::EConvertError&) {
    return std::nullopt;
  }
  return sink.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::string> first =
      LoadAndSave(std::string(reinterpret_cast<const char*>(data), size));
  if (!first) return 0;
  // What the program itself wrote it must read back without refusing it.
  const std::optional<std::string> second = LoadAndSave(*first);
  if (!second || *second != *first) std::abort();
  return 0;
}
