/*
 * Models a detector of Japanese text codes and converters among JIS, EUC and Shift_JIS, taking one
 * byte or character at a time. Detection runs an EUC reader and a Shift_JIS reader side by side
 * through Feed and can answer as soon as one breaks where the other completes. Conversions from
 * JIS share the mode tracking of FromJis, and the default ones to JIS share ToJis; the callback
 * given to either writes one character and returns the next index, which must move forward.
 * Double-byte arithmetic is left to JisPairToSjis, SjisPairToJis and SjisPairToEuc.
 */
#include "reference.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "jconvert/jconvert.h"

namespace yomiku::jconvert::reference {
namespace {

// Reading past the end yields 0, which matches no trail range or escape byte, so callers can look
// ahead without a bounds test.
struct Text {
  std::string_view bytes;
  std::uint8_t operator[](std::size_t k) const {
    return k < bytes.size() ? static_cast<std::uint8_t>(bytes[k]) : 0;
  }
  std::size_t n() const { return bytes.size(); }
};

bool In(int b, int lo, int hi) {
  return b >= lo && b <= hi;
}

void Put(std::string& out, int b) {
  out.push_back(static_cast<char>(b & 0xFF));
}

void PutPair(std::string& out, std::array<std::uint8_t, 2> p) {
  Put(out, p[0]);
  Put(out, p[1]);
}

}  // namespace

namespace {

// One code's reading: how many bytes its open character still needs (0
// between characters), and whether it has read a character beyond ASCII.
struct Reading {
  int need = 0;
  int trailLo = 0, trailHi = 0;
  bool some = false;
};

// kInside leaves a character open, kComplete ends one (ASCII included), and kBroken means the byte
// could not continue or start one.
enum Outcome { kInside, kComplete, kBroken };

// A byte that breaks the open character is read again as a first byte.
Outcome Feed(Reading& r, int b, bool euc) {
  if (r.need > 0) {
    if (In(b, r.trailLo, r.trailHi) && (euc || b != 0x7F)) {
      r.need -= 1;
      if (r.need > 0) return kInside;
      r.some = true;
      return kComplete;
    }
    r.need = 0;
    // The result is dropped because the break must be reported, but the change to r stays: after
    // 0xA4 0x8E the EUC reader reports a break yet waits for a trail byte. With need at 0 this
    // recurses only once.
    Feed(r, b, euc);
    return kBroken;
  }
  if (b < 0x80) return kComplete;
  if (euc) {
    if (b == 0x8E) {
      // The trail range is replaced but some is carried over, since it describes the whole text so
      // far.
      r = {1, 0xA1, 0xDF, r.some};
    } else if (b == 0x8F) {
      r = {2, 0xA1, 0xFE, r.some};
    } else if (In(b, 0xA1, 0xA8) || In(b, 0xB0, 0xF4)) {
      r = {1, 0xA1, 0xFE, r.some};
    } else {
      return kBroken;
    }
    return kInside;
  }
  if (In(b, 0xA1, 0xDF)) {
    r.some = true;
    return kComplete;
  }
  if (In(b, 0x81, 0x84) || In(b, 0x87, 0x9F) || In(b, 0xE0, 0xEA) || In(b, 0xED, 0xEE) ||
      In(b, 0xFA, 0xFC)) {
    r = {1, 0x40, 0xFC, r.some};
    return kInside;
  }
  return kBroken;
}

}  // namespace

std::int32_t DetectCharCode(std::string_view bytes) {
  const Text t{bytes};
  const std::size_t n = t.n();
  // Scanning ahead lets a binary byte near the start outrank any verdict, even a JIS escape in
  // front of it. Past this window the main loop repeats the test, and there an earlier verdict
  // wins.
  for (std::size_t k = 0; k < n && k < BinaryScanLength; ++k) {
    if (t[k] < 0x08 || t[k] == 0xFF) return ccBinary;
  }
  Reading euc, sjis;
  std::int32_t waiting = ccAscii;
  // The verdict of one step; the end of the text breaks an open character.
  const auto weigh = [&](Outcome e, Outcome s) -> std::int32_t {
    // The other reader has already broken, so only the waiting one counts. Staying inside a
    // three-byte EUC character keeps it waiting; ccAscii here means no verdict yet.
    if (waiting != ccAscii) {
      const Outcome w = waiting == ccEuc ? e : s;
      if (w == kComplete) return waiting;
      if (w == kBroken) waiting = ccAscii;
      return ccAscii;
    }
    if (e == kBroken && s == kComplete) return ccSjis;
    if (s == kBroken && e == kComplete) return ccEuc;
    // The surviving reader must still finish its character: 0x82 breaks EUC and opens a Shift_JIS
    // pair, then 0xA0 completes it and gives ccSjis.
    if (e == kBroken && s == kInside) waiting = ccSjis;
    if (s == kBroken && e == kInside) waiting = ccEuc;
    return ccAscii;
  };
  for (std::size_t p = 0; p < n; ++p) {
    const int b = t[p];
    if (b <= 0x07 || b == 0xFF) return ccBinary;
    if (b == 0x1B && t[p + 1] == 0x24 && t[p + 2] == 0x42) return ccJis;
    if (b == 0x1B && t[p + 1] == 0x24 && t[p + 2] == 0x40) return ccJisOld;
    if (b == 0x1B && t[p + 1] == 0x28 && t[p + 2] == 0x49) return ccJis;
    if (b == 0x1B && t[p + 1] == 0x24 && t[p + 2] == 0x28) {
      for (const int plane : {0x40, 0x42, 0x44, 0x4F, 0x50, 0x51}) {
        if (t[p + 3] == plane) return ccJis;
      }
    }
    if (b == 0x0E) {
      // SO counts as JIS only if SI closes a run of at least one byte; a stray 0x0E goes on to the
      // readers.
      std::size_t k = p + 1;
      while (k < n && In(t[k], 0x21, 0x5F)) ++k;
      if (k > p + 1 && k < n && t[k] == 0x0F) return ccJis;
    }
    const Outcome e = Feed(euc, b, true);
    const Outcome s = Feed(sjis, b, false);
    if (const std::int32_t r = weigh(e, s); r != ccAscii) return r;
  }
  // A lone 0xB1 is complete in Shift_JIS but an open pair in EUC, so it gets its ccSjis only here.
  const std::int32_t r =
      weigh(euc.need > 0 ? kBroken : kComplete, sjis.need > 0 ? kBroken : kComplete);
  if (r != ccAscii) return r;
  // Bytes such as 0xA4 0xA2 read as one EUC pair or two Shift_JIS single bytes, so neither reader
  // breaks and the result names both.
  if (euc.some) return ccEucOrSjis;
  return sjis.some ? ccSjis : ccAscii;
}

bool ReadsWhole(std::string_view bytes, std::int32_t code) {
  if (code == ccAscii) {
    for (const char c : bytes) {
      if (static_cast<std::uint8_t>(c) >= 0x80) return false;
    }
    return true;
  }
  if (code != ccEuc && code != ccSjis) return false;
  Reading r;
  for (const char c : bytes) {
    if (Feed(r, static_cast<std::uint8_t>(c), code == ccEuc) == kBroken) return false;
  }
  // A text cut off inside a character fails too.
  return r.need == 0;
}

namespace {

enum JisMode { kOneByte, kTwoByte, kKana, kSupplementary };

// JisToEuc and JisToSjis share their reading of ESC, SO and SI: step converts
// the character at i in the mode and returns the next i.
template <typename Step>
std::string FromJis(std::string_view bytes, Step step) {
  const Text t{bytes};
  std::string out;
  // The last escape sets designated, while shifted lays katakana over it between SO and SI, so SI
  // falls back to the designated set.
  JisMode designated = kOneByte;
  bool shifted = false;
  std::size_t i = 0;
  while (i < t.n()) {
    if (t[i] == 0x1B && t[i + 1] == 0x24 && t[i + 2] == 0x28) {
      designated = t[i + 3] == 0x44 || t[i + 3] == 0x50 ? kSupplementary : kTwoByte;
      shifted = false;
      i += 4;
    } else if (t[i] == 0x1B) {
      if (t[i + 1] == 0x24) designated = kTwoByte, shifted = false;
      if (t[i + 1] == 0x28) designated = t[i + 2] == 0x49 ? kKana : kOneByte, shifted = false;
      // An unknown escape also loses three bytes but leaves the mode alone. Near the end i may
      // pass the length, which just stops the loop.
      i += 3;
    } else if (t[i] == 0x0E) {
      shifted = true;
      ++i;
    } else if (t[i] == 0x0F) {
      shifted = false;
      ++i;
    } else {
      i = step(t, i, shifted ? kKana : designated, out);
    }
  }
  return out;
}

int KanaByte(int b) {
  return In(b, 0x21, 0x5F) ? b | 0x80 : b;
}

// Escapes are written only on a change of mode, so a run of pairs shares one. A text that ends in
// pairs stays in two-byte mode, with no closing escape.
template <typename Unit>
std::string ToJis(std::string_view bytes, Unit unit) {
  const Text t{bytes};
  std::string out;
  bool two = false;
  std::size_t i = 0;
  while (i < t.n()) {
    const int b = t[i];
    if (b > 0x7F) {
      if (!two) out += "\x1B$B";
      two = true;
      i = unit(t, i, out);
    } else {
      if (two) out += "\x1B(J";
      two = false;
      Put(out, b);
      ++i;
    }
  }
  return out;
}

// Second JIS byte for 0xA0-0xDF, indexed by the byte minus 0xA0; PutKana supplies the first.
const std::uint8_t kKanaSecond[64] = {
    0x00, 0x23, 0x56, 0x57, 0x22, 0x26, 0x72, 0x21, 0x23, 0x25, 0x27, 0x29, 0x63, 0x65, 0x67, 0x43,
    0x3C, 0x22, 0x24, 0x26, 0x28, 0x2A, 0x2B, 0x2D, 0x2F, 0x31, 0x33, 0x35, 0x37, 0x39, 0x3B, 0x3D,
    0x3F, 0x41, 0x44, 0x46, 0x48, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x52, 0x55, 0x58, 0x5B, 0x5E,
    0x5F, 0x60, 0x61, 0x62, 0x64, 0x66, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6F, 0x73, 0x2B, 0x2C,
};

// Writes the kana `k` (0xA0-0xDF), merged with `mark` when they merge; returns
// whether they did.
bool PutKana(std::string& out, int k, int mark, bool markPresent) {
  const bool rowOne = In(k, 0xA1, 0xA5) || k == 0xB0 || k == 0xDE || k == 0xDF;
  int v = kKanaSecond[k - 0xA0];
  bool merged = false;
  if (!rowOne && markPresent) {
    // 0xB3 maps to 0x26, and adding 1 would give 0x27, the entry of 0xAA, so this merge needs its
    // own value.
    if (mark == 0xDE && k == 0xB3) {
      v = 0x74;
      merged = true;
    } else if (mark == 0xDE && (In(k, 0xB6, 0xC4) || In(k, 0xCA, 0xCE))) {
      // 0xB6 maps to 0x2B, so with 0xDE after it the pair is 0x25 0x2C.
      v += 1;
      merged = true;
    } else if (mark == 0xDF && In(k, 0xCA, 0xCE)) {
      v += 2;
      merged = true;
    }
  }
  Put(out, rowOne ? 0x21 : 0x25);
  Put(out, v);
  return merged;
}

}  // namespace

std::string JisToEuc(std::string_view bytes) {
  return FromJis(bytes, [](const Text& t, std::size_t i, JisMode mode, std::string& out) {
    const int b = t[i];
    if (mode == kSupplementary) {
      if (!In(b, 0x21, 0x7E) || !In(t[i + 1], 0x21, 0x7E) || i + 1 >= t.n()) {
        Put(out, b);
        return i + 1;
      }
      Put(out, 0x8F);
      Put(out, b | 0x80);
      Put(out, t[i + 1] | 0x80);
      return i + 2;
    }
    if (mode == kKana && In(b, 0x21, 0x5F)) Put(out, 0x8E);
    // Two-byte mode needs no pairing here, as the high bit is set byte by byte: 0x24 0x22 becomes
    // 0xA4 0xA2.
    Put(out, mode == kTwoByte && In(b, 0x21, 0x7E) ? b | 0x80 : mode == kKana ? KanaByte(b) : b);
    return i + 1;
  });
}

std::string JisToSjis(std::string_view bytes) {
  return FromJis(bytes, [](const Text& t, std::size_t i, JisMode mode, std::string& out) {
    if (mode != kTwoByte && mode != kSupplementary) {
      Put(out, mode == kKana ? KanaByte(t[i]) : t[i]);
      return i + 1;
    }
    // A byte below 0x21 is itself; a first byte without its second is "?".
    if (t[i] < 0x21 || i + 1 >= t.n() || t[i + 1] < 0x21) {
      // Only one byte is consumed, so 0x24 0x0A gives "?" and then the line feed, and an ESC in
      // second place still acts as an escape.
      Put(out, t[i] < 0x21 ? t[i] : '?');
      return i + 1;
    }
    PutPair(out, JisPairToSjis(t[i], t[i + 1]));
    return i + 2;
  });
}

bool JisPlain(std::string_view bytes) {
  bool plain = true;
  const auto single = [](int b) {
    return In(b, 0x20, 0x7E) || b == 0x09 || b == 0x0A || b == 0x0D;
  };
  // Only the walk matters and nothing is written. The step runs on text bytes alone, so an escape
  // to katakana with no byte after it leaves plain true.
  FromJis(bytes, [&](const Text& t, std::size_t i, JisMode mode, std::string&) {
    if (mode == kKana || mode == kSupplementary) plain = false;
    if (mode != kTwoByte || t[i] < 0x21) {
      plain = plain && single(t[i]);
      return i + 1;
    }
    if (i + 1 >= t.n() || t[i + 1] < 0x21) {
      plain = false;
      return i + 1;
    }
    plain = plain && t[i] <= 0x7E && t[i + 1] <= 0x7E;
    return i + 2;
  });
  return plain;
}

std::string EucToJis(std::string_view bytes) {
  return ToJis(bytes, [](const Text& t, std::size_t i, std::string& out) {
    if (t[i] != 0x8E) {
      Put(out, t[i] & 0x7F);
      Put(out, t[i + 1] & 0x7F);
      return i + 2;
    }
    const int low = t[i + 1] & 0x7F;
    // Keeps low + 0x80 within 0xA0-0xDF, the range kKanaSecond covers.
    if (low < 0x20 || low > 0x5F) {
      out += "\x22\x2E";
      return i + 2;
    }
    // The mark carries its own 0x8E, so a merge takes four bytes: 0x8E 0xB6 0x8E 0xDE becomes 0x25
    // 0x2C.
    const bool markPresent = i + 2 < t.n() && t[i + 2] == 0x8E;
    return PutKana(out, low + 0x80, t[i + 3], markPresent) ? i + 4 : i + 2;
  });
}

std::string SjisToJis(std::string_view bytes) {
  return ToJis(bytes, [](const Text& t, std::size_t i, std::string& out) {
    if (In(t[i], 0xA1, 0xDF)) {
      return PutKana(out, t[i], t[i + 1], i + 1 < t.n()) ? i + 2 : i + 1;
    }
    PutPair(out, SjisPairToJis(t[i], t[i + 1]));
    return i + 2;
  });
}

std::string SjisToJis(std::string_view bytes, JisAscii ascii, JisKana kana) {
  if (kana == JisKana::FullWidth && ascii == JisAscii::Roman) return SjisToJis(bytes);
  const Text t{bytes};
  // The enumerator's value is itself the final byte of the escape.
  const std::string toOneByte = std::string("\x1B(") + static_cast<char>(ascii);
  const bool shift = kana == JisKana::ShiftOut;
  std::string out;
  JisMode mode = kOneByte;
  std::size_t i = 0;
  while (i < t.n()) {
    const int b = t[i];
    if (kana != JisKana::FullWidth && In(b, 0xA1, 0xDF)) {
      if (mode != kKana) {
        // SO is written only from one-byte mode, which lets the code after SI assume that mode.
        if (shift && mode == kTwoByte) out += toOneByte;
        out += shift ? "\x0E" : "\x1B(I";
      }
      mode = kKana;
      Put(out, b & 0x7F);
      ++i;
      continue;
    }
    if (mode == kKana && shift) {
      out += '\x0F';
      mode = kOneByte;  // SO was written in one-byte mode
    }
    if (b > 0x7F) {
      if (mode != kTwoByte) out += "\x1B$B";
      mode = kTwoByte;
      // Katakana gets this far only when kana is FullWidth.
      if (In(b, 0xA1, 0xDF)) {
        i = PutKana(out, b, t[i + 1], i + 1 < t.n()) ? i + 2 : i + 1;
      } else {
        PutPair(out, SjisPairToJis(t[i], t[i + 1]));
        i += 2;
      }
    } else {
      if (mode != kOneByte) out += toOneByte;
      mode = kOneByte;
      Put(out, b);
      ++i;
    }
  }
  return out;
}

std::string EucToSjis(std::string_view bytes) {
  const Text t{bytes};
  std::string out;
  std::size_t i = 0;
  while (i < t.n()) {
    const int a = t[i], c = t[i + 1];
    if (a <= 0x7F) {
      Put(out, a);
      i += 1;
    } else if (a == 0x8E) {
      Put(out, In(c, 0xA1, 0xDF) ? c : '?');
      i += 2;
    } else if (In(a, 0xA1, 0xFE) && In(c, 0xA1, 0xFE)) {
      PutPair(out, JisPairToSjis(a & 0x7F, c & 0x7F));
      i += 2;
    } else {
      // Only the first byte is replaced; the next is read afresh, so 0xA4 0x41 gives "?" and "A".
      Put(out, '?');
      i += 1;
    }
  }
  return out;
}

std::string SjisToEuc(std::string_view bytes) {
  const Text t{bytes};
  std::string out;
  std::size_t i = 0;
  while (i < t.n()) {
    const int a = t[i], c = t[i + 1];
    if (a <= 0x7F) {
      Put(out, a);
      i += 1;
    } else if (In(a, 0xA1, 0xDF)) {
      Put(out, 0x8E);
      Put(out, a);
      // These lead ranges are wider than Feed's: 0x85 can start a pair here, though the detector's
      // reader breaks on it.
      i += 1;
    } else if ((In(a, 0x81, 0xA0) || In(a, 0xE0, 0xEF)) && In(c, 0x40, 0xFC)) {
      PutPair(out, SjisPairToEuc(a, c));
      i += 2;
    } else {
      Put(out, '?');
      i += 1;
    }
  }
  return out;
}

}  // namespace yomiku::jconvert::reference
