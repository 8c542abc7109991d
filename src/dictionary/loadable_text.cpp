#include "dictionary/loadable_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dictionary/on_threads.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "jconvert/whole_text.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;

namespace {

// Enough byte pairs to see the TABs and line breaks of many lines.
constexpr std::size_t kUtf16Sample = 4096;

LoadableText::Refusal Utf16ByNuls(std::string_view bytes) {
  const std::size_t sample = std::min(bytes.size(), kUtf16Sample) & ~std::size_t{1};
  std::size_t even = 0, odd = 0;
  for (std::size_t k = 0; k < sample; ++k) {
    if (bytes[k] == '\0') ++(k % 2 == 0 ? even : odd);
  }
  // Japanese UTF-16 has a NUL in the TAB and the line break of each line at
  // least; a character U+xx00 (一, the ideographic space) puts one on the
  // other side now and then.
  const std::size_t units = sample / 2;
  const auto mostlyOneSide = [&](std::size_t side, std::size_t other) {
    return side >= 2 && side * 16 >= units && other * 4 <= side;
  };
  if (mostlyOneSide(odd, even)) return LoadableText::Refusal::Utf16Le;
  if (mostlyOneSide(even, odd)) return LoadableText::Refusal::Utf16Be;
  return LoadableText::Refusal::None;
}

// Bytes for each thread of the scan.
constexpr std::size_t kBytesPerScanThread = std::size_t{1} << 18;

// The first NUL, the first binary byte (FindBinaryByte's) and the first ESC
// of bytes, npos for each that is not there; a share of the bytes on each
// thread, since each is a byte on its own.
struct Firsts {
  std::size_t nul = std::string_view::npos;
  std::size_t binary = std::string_view::npos;
  std::size_t escape = std::string_view::npos;
};

Firsts FindFirsts(std::string_view bytes) {
  constexpr std::size_t npos = std::string_view::npos;
  const unsigned threads = WorkThreads(bytes.size(), kBytesPerScanThread);
  std::vector<Firsts> found(threads);
  OnThreads(threads, [&](unsigned t) {
    const std::size_t begin = bytes.size() * t / threads;
    const std::string_view share = bytes.substr(begin, bytes.size() * (t + 1) / threads - begin);
    Firsts here;
    // Both are found in one walk up to the first block that holds either;
    // a text has neither, as a rule, or (JIS) an ESC early on.
    const std::size_t clean = jconvert::CleanPrefix(share);
    const std::string_view rest = share.substr(clean);
    if (const std::size_t binary = jconvert::FindBinaryByte(rest); binary != npos) {
      here.binary = begin + clean + binary;
      // A NUL is a binary byte itself: none stands before the first of them.
      if (const std::size_t nul = rest.find('\0', binary); nul != npos) {
        here.nul = begin + clean + nul;
      }
    }
    if (const std::size_t escape = rest.find('\x1B'); escape != npos) {
      here.escape = begin + clean + escape;
    }
    found[t] = here;
  });
  Firsts first;
  for (const Firsts& here : found) {
    first.nul = std::min(first.nul, here.nul);
    first.binary = std::min(first.binary, here.binary);
    first.escape = std::min(first.escape, here.escape);
  }
  return first;
}

std::string Number(std::size_t value) {
  return std::to_string(value);
}

}  // namespace

LoadableText FindLoadableText(std::string_view bytes) {
  LoadableText text;
  const auto* bom = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() >= 2 &&
      ((bom[0] == 0xFF && bom[1] == 0xFE) || (bom[0] == 0xFE && bom[1] == 0xFF))) {
    text.refusal = bom[0] == 0xFF ? LoadableText::Refusal::Utf16Le : LoadableText::Refusal::Utf16Be;
    text.byteOrderMark = true;
    return text;
  }
  const Firsts first = FindFirsts(bytes);
  text.textEnd = std::min(first.nul, bytes.size());
  text.notLoaded = bytes.size() - text.textEnd;
  if (text.notLoaded == 0) {
    // No NUL: neither UTF-16 nor a cut text.
  } else if (const auto utf16 = Utf16ByNuls(bytes); utf16 != LoadableText::Refusal::None) {
    text.refusal = utf16;
    return text;
  } else if (text.textEnd == 0) {
    text.refusal = LoadableText::Refusal::Binary;
    return text;
  }
  // Anywhere in the text, not only where DetectCharCode looks: a save puts
  // the lines in another order, and the byte would make the file binary on
  // the next load. The NUL that ends the text is no byte of it.
  if (first.binary < text.textEnd) {
    text.refusal = LoadableText::Refusal::Binary;
    text.binaryAt = first.binary;
    text.binaryByte = static_cast<unsigned char>(bytes[first.binary]);
  }
  text.escapeAt = first.escape < text.textEnd ? first.escape : std::string_view::npos;
  return text;
}

std::string RefusalMessage(const LoadableText& text) {
  using Refusal = LoadableText::Refusal;
  if (text.refusal == Refusal::Utf16Le || text.refusal == Refusal::Utf16Be) {
    const std::string name = text.refusal == Refusal::Utf16Le ? "UTF-16LE" : "UTF-16BE";
    // With its byte-order mark the file tells iconv its byte order, and
    // "UTF-16" drops the mark instead of copying it.
    const std::string from = text.byteOrderMark ? "UTF-16" : name;
    return name + std::string(u8" のファイルは読み込めません。"_sjis) + "iconv -f " + from +
           " -t UTF-8 " + std::string(u8"元のファイル > 新しいファイル"_sjis) +
           std::string(u8" で UTF-8 にしてから読み込んでください"_sjis);
  }
  if (text.refusal == Refusal::Escape) {
    return std::string(u8"JIS のファイルではないのに "_sjis) + Number(text.escapeAt + 1) +
           std::string(u8" バイト目にエスケープ (0x1B) があるので読み込みません"_sjis);
  }
  if (text.refusal == Refusal::Binary) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(text.binaryByte));
    return std::string(u8"バイナリファイルのようなので読み込みません（"_sjis) +
           Number(text.binaryAt + 1) + std::string(u8" バイト目が "_sjis) + byte +
           std::string(u8"）"_sjis);
  }
  return {};
}

std::string NotLoadedMessage(const LoadableText& text) {
  return Number(text.textEnd + 1) +
         std::string(u8" バイト目に NUL (0x00) があるので、その前の "_sjis) + Number(text.textEnd) +
         std::string(u8" バイトだけを読み込みました。NUL から後の "_sjis) + Number(text.notLoaded) +
         std::string(u8" バイトは読み込んでいません"_sjis);
}

std::string ReplacePartlyLoadedQuestion(const LoadableText& text) {
  return std::string(
             u8"このファイルは NUL の前までしか読み込んでいません。上書きすると、読み込まなかった "_sjis) +
         Number(text.notLoaded) + std::string(u8" バイトは失われます。保存しますか？"_sjis);
}

RefusedFile::RefusedFile(const LoadableText& loadable)
    : platform::EConvertError(RefusalMessage(loadable)), text(loadable) {}

RefusedFile::RefusedFile(const LoadableText& loadable, const std::string& why)
    : platform::EConvertError(why), text(loadable) {}

}  // namespace yomiku::dictionary
