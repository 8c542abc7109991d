// The cmigemo check on the fuzzer's bytes as a file, and the window's step
// through the problems of the list a load makes of them: nothing may crash,
// the count must be what was told, and the lines must come in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/cmigemo_check.h"
#include "dictionary/load_dictionary.h"
#include "fuzz_check.h"

namespace dict = yomiku::dictionary;

using yomiku::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = yomiku::fuzz::AsText(data, size);
  std::int64_t told = 0;
  std::int64_t last = 1;
  const std::int64_t count =
      dict::CheckDictionaryFile(text, [&](std::int64_t line, dict::Problem problem,
                                          std::string_view detail, const dict::CharTable&) {
        ++told;
        Check(line >= last && line <= static_cast<std::int64_t>(size));
        last = line;
        Check(!dict::DescribeProblem(problem, detail).empty());
      });
  Check(count == told);

  dict::EntryList list;
  try {
    list = dict::LoadDictionary(std::string(text), nullptr, nullptr).entries;
  } catch (const dict::RefusedFile&) {
    return 0;
  } catch (const dict::CharTableFull&) {
    return 0;
  }
  std::int32_t start = 0;
  while (const std::optional<dict::EntryProblem> found = dict::FindNextProblem(list, start)) {
    Check(found->index >= start && found->index < list.count());
    start = found->index + 1;
  }
  return 0;
}
