// ConvertCharCode: detects the code of a text and picks the converter.
#include <cstdint>
#include <string>
#include <string_view>

#include "jconvert/jconvert.h"

namespace yomiku::jconvert {

std::string ConvertCharCode(std::string_view text, std::int32_t target) {
  const std::int32_t code = DetectCharCode(text);
  const bool jis = code == ccJis || code == ccJisOld;
  if (target == ccEuc) {
    if (jis) return JisToEuc(text);
    if (code == ccSjis) return SjisToEuc(text);
  } else if (target == ccSjis) {
    if (jis) return JisToSjis(text);
    if (code == ccEuc) return EucToSjis(text);
  } else if (target == ccJis) {
    // A text with ESC $ @ stays as it is.
    if (code == ccEuc) return EucToJis(text);
    if (code == ccSjis) return SjisToJis(text);
  }
  return std::string(text);
}

}  // namespace yomiku::jconvert
