// ConvertCharCode: detects the code of a text and picks the converter.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "jconvert/jconvert.h"

namespace yomiku::jconvert {

namespace {

using Converter = std::string (*)(std::string_view);

// The converter that turns text of the detected code into target; nothing
// when the text stays as it is.
Converter converterFor(std::string_view text, std::int32_t target) {
  const std::int32_t code = DetectCharCode(text);
  const bool jis = code == ccJis || code == ccJisOld;
  if (target == ccEuc) {
    if (jis) return JisToEuc;
    if (code == ccSjis) return SjisToEuc;
  } else if (target == ccSjis) {
    if (jis) return JisToSjis;
    if (code == ccEuc) return EucToSjis;
  } else if (target == ccJis) {
    // A text with ESC $ @ stays as it is.
    if (code == ccEuc) return EucToJis;
    if (code == ccSjis) return SjisToJis;
  }
  return nullptr;
}

}  // namespace

std::string ConvertCharCode(std::string_view text, std::int32_t target) {
  if (const Converter convert = converterFor(text, target)) return convert(text);
  return std::string(text);
}

bool FileCodeCanHold(std::string_view sjis, std::int32_t fileCode) {
  if (fileCode == ccEuc) return EucToSjis(SjisToEuc(sjis)) == sjis;
  if (fileCode == ccJis || fileCode == ccJisOld) return JisToSjis(SjisToJis(sjis)) == sjis;
  return true;
}

std::string ConvertCharCodeOwned(std::string&& text, std::int32_t target) {
  // The text is ours: it goes as soon as its conversion is made, instead of
  // staying with the caller beside it until the caller's end; EUC-JP, which
  // never grows as Shift_JIS, is converted in it.
  std::string owned = std::move(text);
  const Converter convert = converterFor(owned, target);
  if (convert == EucToSjis) return EucToSjisInPlace(std::move(owned));
  if (convert != nullptr) return convert(owned);
  return owned;
}

}  // namespace yomiku::jconvert
