#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>

#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/large_buffer.h"
#include "platform/on_threads.h"
#include "platform/sjis_text.h"

namespace yomiku::platform {

using namespace yomiku::literals;

std::string PathForMessage(const std::filesystem::path& path) {
  return Utf8ToSjisLossy(path.native());
}

namespace {

// Shares of a large read, on the program's threads (OnThreads): the copy out
// of the kernel's cache and the faults of the fresh memory it lands in then
// run on several cores. Each share is whole huge pages, so that no page is
// faulted by two threads, and one huge page is a share: the fault of a fresh
// one clears it, 0.1-0.9 ms on this kind of machine (a virtual one), which
// the real dictionary's two took in turn on one thread. Four measured best.
// A fresh process that only reads the real dictionary took as long with two
// shares as with one.
constexpr unsigned kReadThreads = 4;
// The part of the buffer in 4 KiB pages (all of a small buffer, the end of one
// whose last huge page would have been mostly empty) costs a fault for each:
// the real dictionary in UTF-8 (5.0 MB) ends in 0.8 MB of them, 206 faults
// that took a read on one thread 0.3-0.5 ms. They are read in shares of their
// own, on up to four more threads, once there are two shares of them.
constexpr unsigned kSmallPageShares = 4;
constexpr std::size_t kBytesPerSmallPageShare = std::size_t{256} << 10;

struct Share {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t done = 0;  // bytes read from begin on
  int error = 0;         // errno of a read that failed
};

void ReadShare(int fd, char* data, Share& share) {
  while (share.begin + share.done < share.end) {
    const std::size_t at = share.begin + share.done;
    const ssize_t n = ::pread(fd, data + at, share.end - at, static_cast<off_t>(at));
    if (n == 0) return;  // the file is shorter than it was
    if (n < 0) {
      if (errno == EINTR) continue;
      share.error = errno;
      return;
    }
    share.done += static_cast<std::size_t>(n);
  }
}

// Reads [0, size) into data, whose first hugeBytes bytes lie in huge pages;
// returns how many bytes from the start were read without a gap (fewer when
// the file shrank meanwhile), or -1 when a read failed.
std::ptrdiff_t ReadShares(int fd, char* data, std::size_t size, std::size_t hugeBytes) {
  std::size_t huge = std::min(hugeBytes, size);
  const std::size_t small = size - huge;
  const unsigned smallShares = static_cast<unsigned>(
      std::min<std::size_t>(small / kBytesPerSmallPageShare, kSmallPageShares));
  if (smallShares < 2) huge = size;
  std::array<Share, kReadThreads + kSmallPageShares> shares;
  unsigned threads = 0;
  if (huge > 0) {
    const auto hugeShares = static_cast<unsigned>(
        std::min<std::size_t>((huge + kHugePageBytes - 1) / kHugePageBytes, kReadThreads));
    const std::size_t step = (huge / hugeShares + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    for (unsigned t = 0; t < hugeShares; ++t) {
      shares[threads].begin = std::min(huge, step * t);
      shares[threads++].end = t + 1 == hugeShares ? huge : std::min(huge, step * (t + 1));
    }
  }
  if (huge < size) {
    // Whole 4 KiB pages each, so that no page is faulted by two threads.
    constexpr std::size_t kPage = 4096;
    for (unsigned t = 0; t < smallShares; ++t) {
      shares[threads].begin = t == 0 ? huge : shares[threads - 1].end;
      shares[threads++].end =
          t + 1 == smallShares ? size : huge + (small * (t + 1) / smallShares & ~(kPage - 1));
    }
  }
  OnThreads(threads, [&](unsigned t) { ReadShare(fd, data, shares[t]); });
  for (unsigned t = 0; t < threads; ++t) {
    if (shares[t].error != 0) return -1;
  }
  std::size_t read = 0;
  for (unsigned t = 0; t < threads; ++t) {
    read = shares[t].begin + shares[t].done;
    if (read < shares[t].end) break;
  }
  return static_cast<std::ptrdiff_t>(read);
}

}  // namespace

TextBuffer ReadWholeFile(const std::filesystem::path& path) {
  const auto openError = [&] {
    return EFOpenError(FormatMessage(u8"ファイル %s は開けません"_sjis, PathForMessage(path)));
  };
  const auto tooLarge = [&] {
    return EConvertError(
        FormatMessage(u8"ファイル %s は大きすぎて読み込めません"_sjis, PathForMessage(path)));
  };
  const auto readError = [&] {
    return EReadError(
        FormatMessage(u8"ファイル %s の読み込みに失敗しました"_sjis, PathForMessage(path)));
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
  const auto expected = static_cast<std::uintmax_t>(std::max<off_t>(st.st_size, 0));
  if (expected > std::numeric_limits<std::size_t>::max() / 2) throw tooLarge();

  // Straight into the buffer the caller keeps: no copy, no zero fill.
  TextBuffer bytes;
  try {
    bytes = TextBuffer::Uninitialized(static_cast<std::size_t>(expected));
  } catch (const std::bad_alloc&) {
    throw tooLarge();
  }
  const std::ptrdiff_t read =
      ReadShares(fd, bytes.data(), bytes.size(), HugePageBytes(bytes.data(), bytes.capacity()));
  if (read < 0) throw readError();
  bytes.shrinkTo(static_cast<std::size_t>(read));

  // On to the end, not just st_size bytes: the file may have grown, or be a
  // file of /proc whose size says nothing.
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw readError();
    }
    try {
      bytes.append(std::string_view(buffer, static_cast<std::size_t>(n)));
    } catch (const std::bad_alloc&) {
      throw tooLarge();
    } catch (const std::length_error&) {
      throw tooLarge();
    }
  }
  return bytes;
}

}  // namespace yomiku::platform
