#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/large_buffer.h"
#include "platform/sjis_text.h"

namespace yomiku::platform {

using namespace yomiku::literals;

std::string PathForMessage(const std::filesystem::path& path) {
  return Utf8ToSjisLossy(path.native());
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  const auto openError = [&] {
    return EFOpenError(FormatMessage(u8"ファイル %s は開けません"_sjis, PathForMessage(path)));
  };
  // Not blocking: a named pipe would hold the open until someone writes to
  // it. Only a plain file is read; on one the flag changes nothing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw openError();
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat st {};
  // A folder, a pipe or a device (/dev/zero would be read until memory runs
  // out) is no file to read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw openError();

  std::string bytes;
  try {
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    AdviseHugePages(bytes.data(), bytes.capacity());
  } catch (const std::bad_alloc&) {
    throw EConvertError(
        FormatMessage(u8"ファイル %s は大きすぎて読み込めません"_sjis, PathForMessage(path)));
  } catch (const std::length_error&) {
    throw EConvertError(
        FormatMessage(u8"ファイル %s は大きすぎて読み込めません"_sjis, PathForMessage(path)));
  }
  // Read until the end, not just st_size bytes: the file may be growing, or be
  // a file of /proc whose size says nothing. A buffer that stays in the
  // processor's cache, appended to the reserved text, measures faster than
  // reading straight into the text, which would first have to be zero-filled.
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EReadError(
          FormatMessage(u8"ファイル %s の読み込みに失敗しました"_sjis, PathForMessage(path)));
    }
    try {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      throw EConvertError(
          FormatMessage(u8"ファイル %s は大きすぎて読み込めません"_sjis, PathForMessage(path)));
    }
  }
  return bytes;
}

}  // namespace yomiku::platform
