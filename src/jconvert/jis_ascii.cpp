// DetectJisAscii.
#include <cstddef>
#include <string_view>

#include "jconvert/jconvert.h"

namespace yomiku::jconvert {

JisAscii DetectJisAscii(std::string_view jis) {
  for (std::size_t at = jis.find("\x1B("); at != std::string_view::npos;
       at = jis.find("\x1B(", at + 1)) {
    if (at + 2 >= jis.size()) break;
    if (jis[at + 2] == 'B') return JisAscii::Ascii;
    if (jis[at + 2] == 'J') return JisAscii::Roman;
  }
  return JisAscii::Ascii;
}

}  // namespace yomiku::jconvert
