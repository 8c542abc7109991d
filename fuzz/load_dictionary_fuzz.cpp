// The loader on any bytes, in any code, with or without a byte-order mark or
// line breaks: it refuses with its own error or gives a cleaned entry list,
// in reading order, one line for each reading, no line holding a line break,
// and a code a save can write.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "dictionary/char_table.h"
#include "dictionary/load_dictionary.h"
#include "dictionary/loadable_text.h"
#include "dictionary/reading_order.h"
#include "jconvert/jconvert.h"

namespace dict = yomiku::dictionary;
namespace jc = yomiku::jconvert;

namespace {

void CheckAt(bool ok, int line) {
  if (!ok) {
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
  }
}

}  // namespace

#define Check(ok) CheckAt((ok), __LINE__)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const dict::LoadableText text = dict::FindLoadableText(bytes);
  Check(text.textEnd + text.notLoaded == size || text.refusal != dict::LoadableText::Refusal::None);
  dict::LoadedDictionary loaded;
  try {
    loaded = dict::LoadDictionary(bytes, nullptr, nullptr);
  } catch (const dict::RefusedFile& refused) {
    Check(refused.text.refusal != dict::LoadableText::Refusal::None);
    Check(!refused.message().empty());
    return 0;
  } catch (const dict::CharTableFull&) {
    return 0;
  }
  Check(text.refusal == dict::LoadableText::Refusal::None);
  Check(loaded.charCode != jc::ccEucOrSjis && loaded.charCode != jc::ccBinary);
  const dict::EntryList& list = loaded.entries;
  std::set<std::string_view> readings;
  for (std::int32_t i = 0; i < list.count(); ++i) {
    const std::string_view line = list.line(i);
    Check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
    if (i + 1 < list.count()) {
      Check(dict::CompareLines(line, list.line(i + 1)) <= 0);
    }
    Check(readings.insert(dict::ReadingOf(line)).second);
  }
  return 0;
}
