// The errors that leave an event handler and reach the user in the error box.
// Each carries its message as Shift_JIS bytes, ready to be shown.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace yomiku::platform {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& sjisMessage) : std::runtime_error(sjisMessage) {}
  std::string_view message() const { return what(); }
};

// A file that cannot be opened for reading.
class EFOpenError : public Error {
 public:
  using Error::Error;
};
// A file that cannot be created or opened for writing.
class EFCreateError : public Error {
 public:
  using Error::Error;
};
// A read that failed part-way.
class EReadError : public Error {
 public:
  using Error::Error;
};
// A write that wrote fewer bytes than asked.
class EWriteError : public Error {
 public:
  using Error::Error;
};
// Text or data that the program cannot hold (too large, not Shift_JIS, ...).
class EConvertError : public Error {
 public:
  using Error::Error;
};

// pattern with its first "%s" replaced by arg.
std::string FormatMessage(std::string_view pattern, std::string_view arg);

// Why a file operation failed, in the user's words, from the errno the system
// gave: a full disk, a read-only file system, a missing permission, ...
std::string FailureCause(int errnum);

// pattern with its "%s" replaced by fileName (Shift_JIS), then the cause in
// brackets: "ファイル %s を作成できません（ディスクがいっぱいです）".
std::string FileFailureMessage(std::string_view pattern, std::string_view fileName, int errnum);

}  // namespace yomiku::platform
