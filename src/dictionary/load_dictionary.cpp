#include "dictionary/load_dictionary.h"

#include <utility>

#include "dictionary/check_entries.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;

LoadedDictionary LoadDictionary(std::string bytes, const Logger& log,
                                const std::function<void()>& beepQuestion) {
  const auto say = [&](std::string_view text) {
    if (log) log(text);
  };
  LoadedDictionary loaded;
  say(u8"文字コード変換"_sjis);
  loaded.charCode = jconvert::DetectCharCode(bytes);
  loaded.returnCode = jconvert::DetectReturnCode(bytes);
  std::string text = jconvert::ConvertCharCode(bytes, jconvert::ccSjis);
  // The raw bytes are not needed any more; the list takes the text's storage.
  std::string().swap(bytes);
  loaded.entries.adoptText(std::move(text));
  say(u8"完了"_sjis);

  say(u8"ソート中"_sjis);
  loaded.entries.sort();
  say(u8"ソート完了"_sjis);

  say(u8"チェック中"_sjis);
  CheckEntries(loaded.entries, log, beepQuestion);
  say(u8"チェック完了"_sjis);
  return loaded;
}

}  // namespace yomiku::dictionary
