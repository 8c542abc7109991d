// Reading a whole file, with the errors the user is shown.
#pragma once

#include <filesystem>
#include <string>

#include "platform/text_buffer.h"

namespace yomiku::platform {

// The file's bytes. Throws EFOpenError "ファイル %s は開けません" (with the
// path) when it cannot be opened, EReadError when reading fails part-way and
// EConvertError when it is too large to hold in memory. Only a plain file is
// read: a folder, a named pipe or a device is an EFOpenError. A large file is
// read on several threads straight into the buffer returned.
TextBuffer ReadWholeFile(const std::filesystem::path& path);

// The path as Shift_JIS, for a message.
std::string PathForMessage(const std::filesystem::path& path);

}  // namespace yomiku::platform
