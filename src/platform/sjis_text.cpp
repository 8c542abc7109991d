#include "platform/sjis_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace yomiku::platform {
namespace {

// One iconv descriptor, opened for the duration of one conversion.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("iconv cannot convert between CP932 and UTF-8");
    }
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  enum class Stop { Done, Invalid };

  // Converts as much of in as it can, appending to out; leaves in at the first
  // byte that cannot be converted.
  Stop run(std::string_view& in, std::string& out) {
    char buffer[4096];
    while (true) {
      char* src = const_cast<char*>(in.data());
      std::size_t srcLeft = in.size();
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      const int err = errno;
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      in.remove_prefix(in.size() - srcLeft);
      if (r != static_cast<std::size_t>(-1)) {
        if (in.empty()) return Stop::Done;
        continue;
      }
      if (err == E2BIG) continue;
      return Stop::Invalid;  // EILSEQ, or EINVAL for a cut-off sequence
    }
  }

 private:
  iconv_t cd_;
};

std::size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::optional<std::string> Utf8ToSjis(std::string_view utf8) {
  Iconv cd("CP932", "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  if (cd.run(utf8, out) != Iconv::Stop::Done) return std::nullopt;
  return out;
}

std::string Utf8ToSjisLossy(std::string_view utf8) {
  Iconv cd("CP932", "UTF-8");
  std::string out;
  while (cd.run(utf8, out) != Iconv::Stop::Done) {
    out += '?';
    utf8.remove_prefix(std::min(utf8.size(), utf8Length(static_cast<unsigned char>(utf8[0]))));
  }
  return out;
}

std::string SjisToUtf8(std::string_view sjis) {
  Iconv cd("UTF-8", "CP932");
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  while (cd.run(sjis, out) != Iconv::Stop::Done) {
    out += "\xEF\xBF\xBD";
    // Skip the lead byte only: the next byte may begin a character of its own.
    sjis.remove_prefix(1);
  }
  return out;
}

}  // namespace yomiku::platform
