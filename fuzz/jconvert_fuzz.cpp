// Every function of jconvert on the fuzzer's bytes: nothing may crash, read
// past the text or break a length bound, and each result must match the plain
// model of tests/jconvert/reference.h.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "../tests/jconvert/reference.h"
#include "fuzz_check.h"
#include "jconvert/jconvert.h"
#include "jconvert/whole_text.h"

namespace jc = yomiku::jconvert;

using yomiku::fuzz::Check;

namespace {

// Whether text is made of what a JIS file can carry back to Shift_JIS
// unchanged: 7-bit bytes other than ESC, SO and SI, half-width katakana, and
// pairs of JIS X 0208's rows (first bytes 81-9F, E0-EF).
bool JisCanCarry(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b == 0x1B || b == 0x0E || b == 0x0F) return false;
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
    if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) || ++i >= text.size()) {
      return false;
    }
    const auto t = static_cast<std::uint8_t>(text[i]);
    if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = yomiku::fuzz::AsText(data, size);
  const std::size_t n = size;

  const std::int32_t code = jc::DetectCharCode(text);
  Check(code >= jc::ccAscii && code <= jc::ccEucOrSjis);
  Check(code == jc::reference::DetectCharCode(text));
  for (const std::int32_t whole : {jc::ccAscii, jc::ccEuc, jc::ccSjis, jc::ccJis}) {
    Check(jc::ReadsWhole(text, whole) == jc::reference::ReadsWhole(text, whole));
  }
  // What JIS carries comes back from it; JIS of ASCII alone holds no escape.
  if (jc::JisCarriesWhole(text)) {
    const std::string jis = jc::SjisToJis(text, jc::JisAscii::Ascii);
    Check(jc::JisToSjis(jis) == text);
    Check(jc::JisToSjis(jc::SjisToJis(text, jc::JisAscii::Roman)) == text);
    if (jc::ReadsWhole(text, jc::ccAscii)) Check(jis == text);
  }
  // A text that reads whole in one code is never detected as the other.
  if (jc::ReadsWhole(text, jc::ccEuc)) Check(code != jc::ccSjis);
  if (jc::ReadsWhole(text, jc::ccSjis)) Check(code != jc::ccEuc);
  {
    std::size_t binary = std::string_view::npos;
    for (std::size_t k = 0; k < n && binary == std::string_view::npos; ++k) {
      if (data[k] < 0x08 || data[k] == 0xFF) binary = k;
    }
    Check(jc::FindBinaryByte(text) == binary);
  }
  const std::int32_t rc = jc::DetectReturnCode(text);
  Check(rc >= jc::rcNone && rc <= jc::rcLf);

  const std::string jisToEuc = jc::JisToEuc(text);
  const std::string jisToSjis = jc::JisToSjis(text);
  const std::string eucToJis = jc::EucToJis(text);
  const std::string sjisToJis = jc::SjisToJis(text);
  const std::string eucToSjis = jc::EucToSjis(text);
  const std::string sjisToEuc = jc::SjisToEuc(text);
  Check(eucToSjis.size() <= n);
  Check(sjisToEuc.size() <= 2 * n);
  Check(jisToEuc.size() <= 2 * n);
  Check(jisToSjis.size() <= n + 1);
  Check(eucToJis.size() <= 3 * n + 8);
  Check(sjisToJis.size() <= 4 * n + n / 2 + 8);

  Check(jisToEuc == jc::reference::JisToEuc(text));
  Check(jisToSjis == jc::reference::JisToSjis(text));
  Check(jc::JisToSjisInPlace(std::string(text)) == jisToSjis);
  Check(jc::EucToSjisInPlace(std::string(text)) == eucToSjis);
  {
    // The load's pass over an EUC-JP share: converted to its end when it
    // reads whole without 0x8F and SO, else stopped with its own bytes after.
    std::string bytes(text);
    const jc::EucWholeInPlace done = jc::EucToSjisWholeInPlace(bytes.data(), bytes.size());
    const auto clean = [](std::string_view t) {
      return jc::ReadsWhole(t, jc::ccEuc) && t.find_first_of("\x8F\x0E") == t.npos;
    };
    Check(done.whole == clean(text));
    Check(done.whole ? done.read == n : clean(text.substr(0, done.read)));
    Check(bytes.substr(0, done.written) == jc::EucToSjis(text.substr(0, done.read)));
    Check(std::string_view(bytes).substr(done.read) == text.substr(done.read));
  }
  {
    bool plain = false, replaced = false;
    const bool ends = jc::JisEndsInOneByteMode(text, &plain, &replaced);
    Check(ends == jc::JisEndsInOneByteMode(text));
    Check(!plain || jc::JisCarriesWhole(jisToSjis));
    Check(plain == jc::reference::JisPlain(text));
    // The load's pass over a share: the same text and verdicts, aside.
    const jc::JisPieces pieces = jc::JisToSjisPieces(text);
    std::string joined(pieces.size, '\0');
    pieces.copyTo(joined.data());
    Check(joined == jisToSjis);
    Check(pieces.endsInOneByteMode == ends && pieces.plain == plain && pieces.replaced == replaced);
    // Windows of the common form in one pass, against the walk run by run.
    const jc::JisPieces byRuns = jc::JisToSjisPiecesByRuns(text);
    std::string joinedByRuns(byRuns.size, '\0');
    byRuns.copyTo(joinedByRuns.data());
    Check(joinedByRuns == jisToSjis);
    Check(byRuns.endsInOneByteMode == ends && byRuns.plain == plain && byRuns.replaced == replaced);
  }
  // A load converts a JIS file's shares on their own where the share before
  // ends in one-byte mode: cut after each line break in turn.
  for (std::size_t cut = text.find('\n'); cut != text.npos; cut = text.find('\n', cut + 1)) {
    const std::string_view first = text.substr(0, cut + 1);
    if (jc::JisEndsInOneByteMode(first)) {
      Check(jc::JisToSjis(first) + jc::JisToSjis(text.substr(cut + 1)) == jisToSjis);
    }
  }
  Check(eucToJis == jc::reference::EucToJis(text));
  Check(sjisToJis == jc::reference::SjisToJis(text));
  Check(eucToSjis == jc::reference::EucToSjis(text));
  Check(sjisToEuc == jc::reference::SjisToEuc(text));

  // Half-width katakana kept, in both forms: the model's bytes, and back
  // unchanged through the reader whatever the escape.
  for (const jc::JisKana kana : {jc::JisKana::Escape, jc::JisKana::ShiftOut}) {
    for (const jc::JisAscii ascii : {jc::JisAscii::Ascii, jc::JisAscii::Roman}) {
      const std::string jis = jc::SjisToJis(text, ascii, kana);
      Check(jis.size() <= 6 * n);
      Check(jis == jc::reference::SjisToJis(text, ascii, kana));
      if (JisCanCarry(text)) {
        Check(jc::JisToSjis(jis) == text);
        Check(jc::DetectJisKana(jis) == kana || jis.find('\x0E') == std::string::npos);
      }
    }
  }

  // EUC-JP text written in JIS with its 0x8F characters and kana kept comes
  // back unchanged through the reader.
  if (jc::ReadsWhole(text, jc::ccEuc) && text.find_first_of("\x1B\x0E\x0F") == text.npos) {
    for (const jc::JisPlane planes : {jc::JisPlane::ByRow, jc::JisPlane::X0212}) {
      for (const jc::JisKana kana : {jc::JisKana::Escape, jc::JisKana::ShiftOut}) {
        Check(jc::JisToEuc(jc::EucToJis(text, jc::JisAscii::Ascii, kana, planes)) == text);
      }
    }
  }

  const std::int32_t targets[] = {jc::ccAscii,
                                  jc::ccBinary,
                                  jc::ccJis,
                                  jc::ccJisOld,
                                  jc::ccEuc,
                                  jc::ccSjis,
                                  jc::ccEucOrSjis,
                                  -1,
                                  7,
                                  std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max()};
  for (const std::int32_t target : targets) {
    const std::string converted = jc::ConvertCharCode(text, target);
    if (target != jc::ccJis && target != jc::ccEuc && target != jc::ccSjis) {
      Check(converted == text);
    }
  }
  if (code == jc::ccSjis) {
    Check(jc::ConvertCharCode(text, jc::ccEuc) == sjisToEuc);
    Check(jc::ConvertCharCode(text, jc::ccJis) == sjisToJis);
  } else if (code == jc::ccEuc) {
    Check(jc::ConvertCharCode(text, jc::ccSjis) == eucToSjis);
    Check(jc::ConvertCharCode(text, jc::ccJis) == eucToJis);
  } else if (code == jc::ccJis || code == jc::ccJisOld) {
    Check(jc::ConvertCharCode(text, jc::ccSjis) == jisToSjis);
    Check(jc::ConvertCharCode(text, jc::ccEuc) == jisToEuc);
  }

  // The kana helpers at every position.
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t p = i;
    jc::EucKanaToJis(text, p);
    Check(p == i + 2 || p == i + 4);
    p = i;
    jc::SjisKanaToJis(text, p);
    Check(p == i + 1 || p == i + 2);
  }
  return 0;
}
