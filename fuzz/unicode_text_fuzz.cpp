// The UTF-8 and EUC-JP conversions through the dictionary's table on the
// fuzzer's bytes: nothing may crash, both validators must agree, any text
// loaded as UTF-8 must come back from its Shift_JIS and table byte for byte
// (well-formed or not) unless the free codes ran out, and the fast UTF-8
// conversions and the walk under the EUC-JP and JIS save must give what their
// models give.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/char_table.h"
#include "dictionary/file_format.h"
#include "dictionary/unicode_text.h"
#include "fuzz_check.h"
#include "jconvert/unicode.h"
#include "jconvert/utf8_validation.h"

namespace dict = yomiku::dictionary;
namespace jc = yomiku::jconvert;

using yomiku::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = yomiku::fuzz::AsText(data, size);

  Check(jc::IsValidUtf8(text) == jc::IsValidUtf8Scalar(text));
  // The scan that counts the Shift_JIS bytes of a load's pieces finds what
  // the validator finds, with AVX2 and without, and counts alike.
  std::size_t sjisBytes = 0, sjisBytesScalar = 0;
  Check(jc::ScanUtf8CountingSjis(text, sjisBytes).valid == jc::IsValidUtf8(text));
  Check(jc::ScanUtf8CountingSjisScalar(text, sjisBytesScalar).valid == jc::IsValidUtf8(text));
  if (jc::IsValidUtf8(text)) Check(sjisBytes == sjisBytesScalar);
  const std::int32_t code = jc::DetectFileCharCode(text);
  Check(code == jc::ccUtf8 || code == jc::DetectCharCode(text));

  try {
    dict::CharTable table;
    const std::string sjis = dict::Utf8ToSjisText(text, table);
    const dict::EncodedText back = dict::SjisToUtf8Text(sjis, table);
    Check(back.unheldAt == dict::kNoPosition);
    Check(back.bytes == text);
    // The fast loops give what their models give, in place too.
    dict::CharTable modelTable, inPlaceTable;
    Check(dict::Utf8ToSjisTextModel(text, modelTable) == sjis);
    Check(modelTable.size() == table.size());
    Check(dict::Utf8ToSjisTextInPlace(std::string(text), 0, inPlaceTable) == sjis);
    // Two pieces cut between characters, each converted on its own in its
    // own bytes (Utf8PieceToSjisInPlace), then given the table's codes, give
    // what the whole gives.
    if (jc::IsValidUtf8(text)) {
      std::size_t cut = text.size() / 2;
      while (cut < text.size() && (static_cast<std::uint8_t>(text[cut]) & 0xC0) == 0x80) ++cut;
      std::string bytes(text);
      std::vector<dict::DeferredCharacter> first, second;
      const std::size_t a = dict::Utf8PieceToSjisInPlace(bytes.data(), cut, 0, first);
      const std::size_t b =
          dict::Utf8PieceToSjisInPlace(bytes.data() + cut, text.size() - cut, cut, second);
      Check(a != dict::kNoPosition && b != dict::kNoPosition);
      std::memmove(bytes.data() + a, bytes.data() + cut, b);
      bytes.resize(a + b);
      for (dict::DeferredCharacter d : second) {
        d.out += a;
        first.push_back(d);
      }
      dict::CharTable piecesTable;
      dict::GiveDeferredCodes(bytes, first, piecesTable);
      Check(bytes == sjis);
      Check(piecesTable.size() == table.size());
      // The scan's count of each piece is what it took, as a load checks;
      // every code of the table has two bytes, so the count is the whole's
      // size.
      Check(sjisBytes == sjis.size());
      std::size_t firstBytes = 0;
      jc::ScanUtf8CountingSjis(text.substr(0, cut), firstBytes);
      Check(firstBytes == a);
    }
    for (const dict::Utf8For use : {dict::Utf8For::File, dict::Utf8For::Screen}) {
      const dict::EncodedText fast = dict::SjisToUtf8Text(sjis, table, use);
      const dict::EncodedText model = dict::SjisToUtf8TextModel(sjis, table, use);
      Check(fast.bytes == model.bytes && fast.unheldAt == model.unheldAt);
    }
    Check(dict::SjisPairWalk(sjis, table, true) == dict::SjisPairWalk(sjis, table, false));
    dict::FirstUnheldForSjis(sjis, table);
    dict::FirstUnheldForJis(sjis, table);
    dict::SjisToEucText(sjis, table);
  } catch (const dict::CharTableFull&) {
  }

  try {
    dict::CharTable table;
    const std::string sjis = dict::EucToSjisText(text, table);
    dict::SjisToEucText(sjis, table);
    dict::SjisToUtf8Text(sjis, table);
  } catch (const dict::CharTableFull&) {
  }

  dict::CharTable none;
  const dict::EncodedText utf8 = dict::SjisToUtf8Text(text, none);
  Check(utf8.bytes.size() <= 3 * size);
  const dict::EncodedText utf8Model = dict::SjisToUtf8TextModel(text, none);
  Check(utf8.bytes == utf8Model.bytes && utf8.unheldAt == utf8Model.unheldAt);
  Check(dict::SjisPairWalk(text, none, true) == dict::SjisPairWalk(text, none, false));
  dict::CharTable typed;
  typed.setAcceptsNew(dict::CharTable::Accepts::Anything);
  dict::TypedUtf8ToSjis(text, &typed);
  dict::TypedUtf8ToSjis(text, nullptr);

  dict::FileFormat format;
  dict::CharTable fileTable;
  try {
    const yomiku::platform::TextBuffer loaded =
        dict::DecodeFileText(std::string(text), format, fileTable);
    dict::EncodeFileText(std::string(loaded.view()), format, fileTable);
  } catch (const dict::CharTableFull&) {
  }
  return 0;
}
