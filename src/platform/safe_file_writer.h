// Replacing a file so that a failure at any point never leaves the user
// without it: the new content goes into a temporary file beside the target,
// reaches the disk, and only then takes the target's name in one rename.
//
//   SafeFileWriter file(path);      // refuses what cannot be written
//   file.write(bytes);              // into the temporary file
//   file.commit(backupPath);        // the backup, then the rename
//
// A writer that is destroyed without a successful commit removes its
// temporary file and leaves the target and any backup as they were.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/byte_sink.h"

namespace yomiku::platform {

class SafeFileWriter : public ByteSink {
 public:
  enum class Backup {
    NotAsked,
    NoPreviousFile,  // nothing stood under the target name to keep
    Made,
    SameAsTarget,  // the backup name is the target itself: none was made
  };

  // Resolves a symbolic link to the file it names, refuses a target that may
  // not be written (read-only, a folder, not a plain file) and creates the
  // temporary file; any of these failing throws EFCreateError
  // "ファイル %s を作成できません" with fileName as passed.
  explicit SafeFileWriter(const std::filesystem::path& fileName);
  ~SafeFileWriter() override;
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // The file that will be replaced: the target with its links resolved.
  const std::filesystem::path& target() const { return target_; }

  std::size_t write(std::string_view bytes) override;

  // Puts the written content under the target name. With a backup path, the
  // previous file ends up under it: an old file of that name is deleted
  // (Error "バックアップファイルを消せなかった？" when it cannot be), then
  // the previous file is linked or moved there (Error "バックアップファイルを
  // 作れなかった" when neither works). Both leave the target as it was. A
  // failure to bring the content to the disk throws EWriteError, a failure of
  // the final rename EFCreateError; then too the previous file keeps its name.
  Backup commit(const std::optional<std::filesystem::path>& backupPath = std::nullopt);

 private:
  void discard();

  std::filesystem::path fileName_;  // as passed, for messages
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool targetExists_ = false;
  bool failed_ = false;
  unsigned targetMode_ = 0;
  unsigned targetGid_ = 0;
};

}  // namespace yomiku::platform
