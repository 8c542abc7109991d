#include "dictionary/unicode_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "jconvert/jconvert.h"
#include "jconvert/unicode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace yomiku::dictionary {
namespace {

namespace jc = yomiku::jconvert;

using Bytes = const std::uint8_t*;

Bytes BytesOf(std::string_view text) {
  return reinterpret_cast<Bytes>(text.data());
}

constexpr bool IsLead(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsTrail(std::uint8_t b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
constexpr bool IsCont(std::uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// Copies the run of ASCII bytes that begins at from (whose first byte is
// ASCII) and returns its length: sixteen bytes are stored at once where the
// text has them, so to needs sixteen bytes of room, and the length counts
// only the ASCII among them.
inline std::size_t CopyAsciiRun(Bytes from, std::size_t left, std::uint8_t* to) {
#if defined(__SSE2__)
  if (left >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(v));
    return mask == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(mask));
  }
#else
  (void)left;
#endif
  *to = *from;
  return 1;
}

// The seven doubly mapped codes, all in lead byte 0x81, by trail byte.
constexpr std::array<std::int8_t, 256> kDoubleIndex = [] {
  std::array<std::int8_t, 256> t{};
  t.fill(-1);
  const std::uint8_t trails[] = {0x5C, 0x60, 0x61, 0x7C, 0x91, 0x92, 0xCA};
  for (std::int8_t k = 0; k < 7; ++k) t[trails[k]] = k;
  return t;
}();

int DoubleIndex(std::uint16_t code) {
  return (code >> 8) == 0x81 ? kDoubleIndex.data()[code & 0xFF] : -1;
}

// Decodes the well-formed sequence at s[i]; returns its length, 0 when the
// bytes there are not one.
std::size_t DecodeUtf8(Bytes s, std::size_t n, std::size_t i, char32_t& c) {
  const std::uint8_t b = s[i];
  if (b >= 0xC2 && b <= 0xDF) {
    if (i + 1 >= n || !IsCont(s[i + 1])) return 0;
    c = static_cast<char32_t>((b & 0x1F) << 6 | (s[i + 1] & 0x3F));
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF) {
    if (i + 2 >= n || !IsCont(s[i + 1]) || !IsCont(s[i + 2])) return 0;
    if ((b == 0xE0 && s[i + 1] < 0xA0) || (b == 0xED && s[i + 1] > 0x9F)) return 0;
    c = static_cast<char32_t>((b & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (i + 3 >= n || !IsCont(s[i + 1]) || !IsCont(s[i + 2]) || !IsCont(s[i + 3])) return 0;
    if ((b == 0xF0 && s[i + 1] < 0x90) || (b == 0xF4 && s[i + 1] > 0x8F)) return 0;
    c = static_cast<char32_t>((b & 0x07) << 18 | (s[i + 1] & 0x3F) << 12 | (s[i + 2] & 0x3F) << 6 |
                              (s[i + 3] & 0x3F));
    return 4;
  }
  return 0;
}

// Length of the run of bytes below 0x80 at s[i].
std::size_t AsciiRun(Bytes s, std::size_t n, std::size_t i) {
  const std::size_t start = i;
#if defined(__SSE2__)
  while (i + 16 <= n) {
    const unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i))));
    if (mask != 0) return i - start + static_cast<unsigned>(std::countr_zero(mask));
    i += 16;
  }
#endif
  while (i < n && s[i] < 0x80) ++i;
  return i - start;
}

void PutCode(std::string& out, std::size_t& at, std::uint16_t code) {
  if (code < 0x100) {
    out[at++] = static_cast<char>(code);
  } else {
    out[at++] = static_cast<char>(code >> 8);
    out[at++] = static_cast<char>(code & 0xFF);
  }
}

// The codes of the user-defined area that the file's own characters take
// (U+E000-U+E757), kept from being given out.
void ReserveOwnCodes(std::string_view utf8, CharTable& table) {
  const Bytes s = BytesOf(utf8);
  const std::size_t n = utf8.size();
  const void* hit = std::memchr(s, 0xEE, n);
  while (hit != nullptr) {
    const std::size_t i = static_cast<std::size_t>(static_cast<Bytes>(hit) - s);
    char32_t c = 0;
    if (DecodeUtf8(s, n, i, c) == 3) {
      const std::uint16_t code = jc::UnicodeToSjisCode(c);
      if (code != 0) table.reserve(code);
    }
    hit = i + 1 < n ? std::memchr(s + i + 1, 0xEE, n - i - 1) : nullptr;
  }
}

// Gives the characters of a load their codes, counting past the end of the
// free codes so that the message can say how many the file needs.
class Assigner {
 public:
  explicit Assigner(CharTable& table) : table_(table) {}

  std::uint16_t codeFor(char32_t c) {
    if (const auto code = table_.codeOf(c)) return *code;
    if (overflow_.empty()) {
      if (const auto code = table_.assign(c)) {
        ++assigned_;
        return *code;
      }
    }
    overflow_.insert(c);
    return 0x3F;  // never kept: the load throws at its end
  }

  void finish() const {
    if (!overflow_.empty()) throw CharTableFull(assigned_ + overflow_.size(), assigned_);
  }

 private:
  CharTable& table_;
  std::size_t assigned_ = 0;
  std::unordered_set<char32_t> overflow_;
};

}  // namespace

// Loads the UTF-8 text a part at a time: the result never outgrows its input
// but by a byte for each stray byte, so each part makes room for itself and
// sixteen bytes of slack for the block copies.
std::string Utf8ToSjisText(std::string_view utf8, CharTable& table) {
  const Bytes s = BytesOf(utf8);
  const std::size_t n = utf8.size();
  std::string out;
  std::size_t at = 0;
  Assigner assigner(table);
  bool reserved = false;
  // Per doubly mapped code: 0 not met yet, 1 nkf's form, 2 the Windows form.
  std::array<std::uint8_t, 7> doubleForm{};
  // Raw pointers: the bounds checks of the library's assertions build cost
  // more than the conversion in the inner loop.
  const std::uint16_t* const encode = jc::detail::kUnicodeToSjis.data();

  const auto reserveOnce = [&] {
    if (!reserved) {
      reserved = true;
      ReserveOwnCodes(utf8, table);
    }
  };
  // The code of c when its table entry is 0, a user-defined code or above, or
  // a doubly mapped code.
  const auto special = [&](char32_t c, std::uint16_t code) -> std::uint16_t {
    if (code != 0) {
      const int d = DoubleIndex(code);
      if (d >= 0) {
        const std::uint8_t form = c == jc::SjisCodeToUnicode(code) ? 1 : 2;
        std::uint8_t& first = doubleForm[static_cast<std::size_t>(d)];
        if (first == 0) {
          first = form;
          if (form == 2) table.setCharacter(code, c);
        }
        if (first == form) return code;
      } else {
        // A code the file may use itself, or one the table gave out already.
        const char32_t taken = table.characterOf(code);
        if (taken == 0) {
          table.reserve(code);
          return code;
        }
        if (taken == c) return code;
      }
    }
    reserveOnce();
    return assigner.codeFor(c);
  };

  constexpr std::size_t kPart = 64 * 1024;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t end = std::min(n, i + kPart);
    // Room for the part, a character that starts before end read whole, and
    // the slack of a block store; a stray byte makes room for its second.
    out.resize(at + (end - i) + 16 + 4);
    auto* o = reinterpret_cast<std::uint8_t*>(out.data());
    while (i < end) {
      const std::uint8_t b = s[i];
      if (b < 0x80) {
        const std::size_t run = CopyAsciiRun(s + i, n - i, o + at);
        at += run;
        i += run;
        continue;
      }
      char32_t c;
      std::size_t length;
      if (b >= 0xE1 && b <= 0xEC && i + 2 < n && IsCont(s[i + 1]) && IsCont(s[i + 2])) {
        // Most of Japanese: three bytes with no overlong or surrogate form,
        // and a code of two bytes. Where the next character goes does not
        // wait for the table.
        c = static_cast<char32_t>((b & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
        const std::uint16_t code = encode[c];
        if (code != 0 && code < 0xF040 && DoubleIndex(code) < 0) [[likely]] {
          o[at] = static_cast<std::uint8_t>(code >> 8);
          o[at + 1] = static_cast<std::uint8_t>(code);
          at += 2;
          i += 3;
          continue;
        }
        length = 3;
      } else {
        length = DecodeUtf8(s, n, i, c);
        if (length == 0) {
          reserveOnce();
          out.resize(out.size() + 1);
          o = reinterpret_cast<std::uint8_t*>(out.data());
          const std::uint16_t code = assigner.codeFor(CharTable::kRawTag | b);
          o[at++] = static_cast<std::uint8_t>(code >> 8);
          o[at++] = static_cast<std::uint8_t>(code);
          ++i;
          continue;
        }
      }
      std::uint16_t code = c < 0x10000 ? encode[c] : 0;
      if (code == 0 || code >= 0xF040 || DoubleIndex(code) >= 0) code = special(c, code);
      if (code < 0x100) {
        o[at++] = static_cast<std::uint8_t>(code);
      } else {
        o[at] = static_cast<std::uint8_t>(code >> 8);
        o[at + 1] = static_cast<std::uint8_t>(code);
        at += 2;
      }
      i += length;
    }
  }
  assigner.finish();
  out.resize(at);
  return out;
}

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The first bytes whose every character is three bytes long in UTF-8 (on a
// little-endian machine, where the packed table entry is stored as it is).
const std::array<bool, 256> kThreeByteLeads = [] {
  std::array<bool, 256> t{};
  if constexpr (std::endian::native != std::endian::little) return t;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    const int index = jc::detail::SjisLeadIndex(static_cast<std::uint8_t>(lead));
    if (index < 0) continue;
    bool all = true;
    for (unsigned k = 0; k < 192; ++k) {
      const std::uint32_t packed =
          jc::detail::kSjisToUtf8[static_cast<std::size_t>(index) * 192 + k];
      if (packed != 0 && packed >> 24 != 3) all = false;
    }
    t[lead] = all;
  }
  return t;
}();

}  // namespace

// A part at a time as well: a pair becomes at most four bytes, and a byte
// alone that is not ASCII (a half-width katakana, a stray byte) makes room for
// its third; the four-byte stores need one byte of slack.
EncodedText SjisToUtf8Text(std::string_view sjis, const CharTable& table, Utf8For use) {
  const Bytes s = BytesOf(sjis);
  const std::size_t n = sjis.size();
  EncodedText result;
  std::string& out = result.bytes;
  std::size_t at = 0;
  const bool withTable = !table.empty();
  const std::uint32_t* const decode = jc::detail::kSjisToUtf8.data();
  constexpr std::size_t kPart = 64 * 1024;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t end = std::min(n, i + kPart);
    out.resize(at + 2 * (end - i + 1) + 16 + 4);
    auto* o = reinterpret_cast<std::uint8_t*>(out.data());
    const auto put = [&](char32_t c) { at += jc::PutUtf8(c, reinterpret_cast<char*>(o + at)); };
    const auto roomForThird = [&] {
      out.resize(out.size() + 1);
      o = reinterpret_cast<std::uint8_t*>(out.data());
    };
    const auto unheld = [&](std::size_t k) {
      if (result.unheldAt == kNoPosition) result.unheldAt = k;
      std::memcpy(o + at, kReplacement, 3);
      at += 3;
    };
    while (i < end) {
      const std::uint8_t a = s[i];
      if (a < 0x80) {
        const std::size_t run = CopyAsciiRun(s + i, n - i, o + at);
        at += run;
        i += run;
        continue;
      }
      if (a >= 0xA1 && a <= 0xDF) {
        roomForThird();
        put(0xFF61 + (a - 0xA1));
        ++i;
        continue;
      }
      const int lead = jc::detail::SjisLeadIndex(a);
      if (lead < 0 || i + 1 >= n || !IsTrail(s[i + 1])) {
        roomForThird();
        unheld(i);
        ++i;
        continue;
      }
      const std::uint8_t t = s[i + 1];
      if (withTable) {
        const char32_t own = table.characterOf(static_cast<std::uint16_t>(a << 8 | t));
        if (own != 0) {
          if ((own & CharTable::kTagMask) == CharTable::kRawTag) {
            if (use == Utf8For::File) {
              o[at++] = static_cast<std::uint8_t>(own);
            } else {
              unheld(kNoPosition);
            }
          } else if ((own & CharTable::kTagMask) == CharTable::kEucTag) {
            const char32_t c = jc::EucPlane2ToUnicode(static_cast<std::uint8_t>(own >> 8),
                                                      static_cast<std::uint8_t>(own));
            if (c == 0) {
              unheld(i);
            } else {
              put(c);
            }
          } else {
            put(own);
          }
          i += 2;
          continue;
        }
      }
      const std::uint32_t packed = decode[static_cast<std::size_t>(lead) * 192 + t - 0x40];
      if (kThreeByteLeads.data()[a] && packed != 0) [[likely]] {
        // Where the next character goes does not wait for the table.
        std::memcpy(o + at, &packed, 4);
        at += 3;
      } else if (packed == 0) {
        unheld(i);
      } else {
        if constexpr (std::endian::native == std::endian::little) {
          std::memcpy(o + at, &packed, 4);  // the first byte lowest
        } else {
          o[at] = static_cast<std::uint8_t>(packed);
          o[at + 1] = static_cast<std::uint8_t>(packed >> 8);
          o[at + 2] = static_cast<std::uint8_t>(packed >> 16);
        }
        at += packed >> 24;
      }
      i += 2;
    }
  }
  out.resize(at);
  return result;
}

std::optional<std::string> TypedUtf8ToSjis(std::string_view utf8, CharTable* table) {
  const Bytes s = BytesOf(utf8);
  const std::size_t n = utf8.size();
  std::string out(n, '\0');
  std::size_t at = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = AsciiRun(s, n, i);
    std::memcpy(out.data() + at, s + i, run);
    at += run;
    i += run;
    if (i >= n) break;
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(s, n, i, c);
    if (length == 0) return std::nullopt;
    std::uint16_t code = jc::UnicodeToSjisCode(c);
    if (table != nullptr && !table->empty() && (code == 0 || code >= 0xF040)) {
      if (const auto own = table->codeOf(c)) {
        code = *own;
      } else if (code != 0 && DoubleIndex(code) < 0 && table->characterOf(code) != 0) {
        code = 0;  // the code stands for another character in this dictionary
      }
    }
    if (code == 0) {
      if (table == nullptr) return std::nullopt;
      const std::uint16_t euc = jc::UnicodeToEucPlane2(c);
      const char32_t eucCharacter = CharTable::kEucTag | euc;
      std::optional<std::uint16_t> given;
      if (euc != 0) given = table->codeOf(eucCharacter);
      if (!given) {
        switch (table->acceptsNew()) {
          case CharTable::Accepts::Anything:
            given = table->assign(c);
            break;
          case CharTable::Accepts::EucPlane2:
            if (euc != 0) given = table->assign(eucCharacter);
            break;
          case CharTable::Accepts::Nothing:
            break;
        }
      }
      if (!given) return std::nullopt;
      code = *given;
    }
    PutCode(out, at, code);
    i += length;
  }
  out.resize(at);
  return out;
}

std::string EucToSjisText(std::string_view euc, CharTable& table) {
  const Bytes s = BytesOf(euc);
  const std::size_t n = euc.size();
  if (std::memchr(s, 0x8F, n) == nullptr) return jc::EucToSjis(euc);
  table.allowIbmExtensionCodes();

  // Walks the characters as EucToSjis does, so that the text between two
  // 0x8F characters converts exactly as it would alone.
  std::string out;
  out.reserve(n);
  std::vector<std::pair<std::size_t, char32_t>> threeByte;  // place in out, character
  std::size_t segment = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t a = s[i];
    if (a == 0x8F && i + 2 < n && s[i + 1] >= 0xA1 && s[i + 1] <= 0xFE && s[i + 2] >= 0xA1 &&
        s[i + 2] <= 0xFE) {
      out += jc::EucToSjis(euc.substr(segment, i - segment));
      threeByte.emplace_back(out.size(), CharTable::kEucTag | s[i + 1] << 8 | s[i + 2]);
      out += "??";
      i += 3;
      segment = i;
    } else if (a >= 0xA1 && a <= 0xFE && i + 1 < n && s[i + 1] >= 0xA1 && s[i + 1] <= 0xFE) {
      i += 2;
    } else if (a == 0x8E) {
      i += 2;
    } else {
      ++i;
    }
  }
  if (segment < n) out += jc::EucToSjis(euc.substr(segment));

  // Codes that the file's own two-byte characters take are never given out.
  for (std::size_t k = 0; k + 1 < out.size();) {
    const auto b = static_cast<std::uint8_t>(out[k]);
    if (IsLead(b) && IsTrail(static_cast<std::uint8_t>(out[k + 1]))) {
      table.reserve(static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(out[k + 1])));
      k += 2;
    } else {
      ++k;
    }
  }
  Assigner assigner(table);
  for (const auto& [place, c] : threeByte) {
    const std::uint16_t code = assigner.codeFor(c);
    out[place] = static_cast<char>(code >> 8);
    out[place + 1] = static_cast<char>(code & 0xFF);
  }
  assigner.finish();
  return out;
}

namespace {

// Calls visit(i, code) for each two-byte character of sjis whose code the
// table gives a character of its own, and bad(i) for each byte that SjisToEuc
// and SjisToJis cannot write (the first bytes 0x80 and 0xF0 and above, and a
// first byte without its second).
template <typename Visit, typename Bad>
void WalkPairs(std::string_view sjis, const CharTable& table, Visit visit, Bad bad) {
  const Bytes s = BytesOf(sjis);
  const std::size_t n = sjis.size();
  std::size_t i = 0;
  while (i < n) {
    i += AsciiRun(s, n, i);
    if (i >= n) break;
    const std::uint8_t a = s[i];
    if (a >= 0xA1 && a <= 0xDF) {
      ++i;
      continue;
    }
    const bool pair = ((a >= 0x81 && a <= 0xA0) || (a >= 0xE0 && a <= 0xFC)) && i + 1 < n &&
                      s[i + 1] >= 0x40 && s[i + 1] <= 0xFC;
    if (!pair) {
      if (!bad(i)) return;
      ++i;
      continue;
    }
    const auto code = static_cast<std::uint16_t>(a << 8 | s[i + 1]);
    if (CharTable::isFreeCode(code) && table.characterOf(code) != 0) {
      if (!visit(i, code)) return;
    } else if (a >= 0xF0) {
      if (!bad(i)) return;
    }
    i += 2;
  }
}

}  // namespace

EncodedText SjisToEucText(std::string_view sjis, const CharTable& table) {
  EncodedText result;
  std::size_t segment = 0;
  WalkPairs(
      sjis, table,
      [&](std::size_t i, std::uint16_t code) {
        const char32_t c = table.characterOf(code);
        if ((c & CharTable::kTagMask) != CharTable::kEucTag) {
          if (result.unheldAt == kNoPosition) result.unheldAt = i;
          return true;
        }
        result.bytes += jc::SjisToEuc(sjis.substr(segment, i - segment));
        result.bytes += '\x8F';
        result.bytes += static_cast<char>(c >> 8);
        result.bytes += static_cast<char>(c & 0xFF);
        segment = i + 2;
        return true;
      },
      [&](std::size_t i) {
        if (result.unheldAt == kNoPosition) result.unheldAt = i;
        return true;
      });
  if (segment == 0) {
    result.bytes = jc::SjisToEuc(sjis);
  } else {
    result.bytes += jc::SjisToEuc(sjis.substr(segment));
  }
  return result;
}

std::size_t FirstUnheldForSjis(std::string_view sjis, const CharTable& table) {
  if (table.empty()) return kNoPosition;
  std::size_t first = kNoPosition;
  WalkPairs(
      sjis, table,
      [&](std::size_t i, std::uint16_t) {
        first = i;
        return false;
      },
      [](std::size_t) { return true; });
  return first;
}

std::size_t FirstUnheldForJis(std::string_view sjis, const CharTable& table) {
  std::size_t first = kNoPosition;
  const auto stop = [&](std::size_t i) {
    first = i;
    return false;
  };
  WalkPairs(
      sjis, table, [&](std::size_t i, std::uint16_t) { return stop(i); }, stop);
  return first;
}

std::string DescribeCharacter(std::string_view sjis, const CharTable& table) {
  char buffer[32];
  if (sjis.empty()) return {};
  const auto a = static_cast<std::uint8_t>(sjis[0]);
  if (sjis.size() >= 2 && IsLead(a)) {
    const auto code = static_cast<std::uint16_t>(a << 8 | static_cast<std::uint8_t>(sjis[1]));
    char32_t c = table.characterOf(code);
    if (c == 0) c = jc::SjisCodeToUnicode(code);
    if ((c & CharTable::kTagMask) == CharTable::kEucTag) {
      std::snprintf(buffer, sizeof buffer, "0x8F%02X%02X", static_cast<unsigned>((c >> 8) & 0xFF),
                    static_cast<unsigned>(c & 0xFF));
      return buffer;
    }
    if ((c & CharTable::kTagMask) == CharTable::kRawTag) {
      std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(c & 0xFF));
      return buffer;
    }
    if (c != 0) {
      std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
      return buffer;
    }
  }
  std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(a));
  return buffer;
}

}  // namespace yomiku::dictionary
