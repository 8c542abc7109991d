// Replacing a file so that a failure at any point never leaves the user
// without it: the new content goes into a temporary file beside the target,
// reaches the disk, and only then takes the target's name in one rename.
//
//   SafeFileWriter file(path);      // refuses what cannot be written
//   file.write(bytes);              // into the temporary file
//   file.commit(backupPath);        // the backup, then the rename
//
// A target with more than one name (hard links) is not renamed over, which
// would leave the other names with the old text: the complete new content is
// copied over the target in place instead, and the temporary file stays until
// that copy has reached the disk. The new file gets the old one's owner,
// group and mode as far as the system allows.
//
// The temporary file is named after its target (".migemo-dict.yomiku-XXXX"),
// so that one left by a save that was killed is removed by the next save of
// that file. A writer that is destroyed without a successful commit removes
// its temporary file and leaves the target and any backup as they were.
//
// Errors name the file and the cause in the user's words (FailureCause).
#pragma once

#include <sys/stat.h>

#include <cstdint>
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
  // not be written (read-only, a folder, not a plain file), removes what
  // killed saves of the target left and creates the temporary file; any of
  // these failing throws EFCreateError "ファイル %s を作成できません（cause）"
  // with fileName as passed.
  explicit SafeFileWriter(const std::filesystem::path& fileName);
  ~SafeFileWriter() override;
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // The file that will be replaced: the target with its links resolved.
  const std::filesystem::path& target() const { return target_; }
  // The temporary file, empty once it is gone.
  const std::filesystem::path& tempFile() const { return temp_; }

  // Writes all of bytes into the temporary file, or throws EWriteError
  // "ファイル %s に書き込めません（cause）" (a full disk, ...).
  std::size_t write(std::string_view bytes) override;

  // Puts the written content under the target name. With a backup path, the
  // previous file ends up under it: an old file of that name is deleted
  // (Error "バックアップファイルを消せなかった？" when it cannot be), then
  // the previous file is linked, moved or (for a target of several names)
  // copied there (Error "バックアップファイルを作れなかった" when that
  // fails). Both leave the target as it was. A failure to bring the content to
  // the disk throws EWriteError, a failure of the final rename EFCreateError;
  // then too the previous file keeps its name. Should the copy over a target
  // of several names fail part-way, the EWriteError also names the temporary
  // file, which is kept with the complete new content.
  Backup commit(const std::optional<std::filesystem::path>& backupPath = std::nullopt);

 private:
  Backup commitInPlace(const std::optional<std::filesystem::path>& backupPath);
  // Clears the way for a backup of the target (whose stat is given) at
  // backupPath: false when that is the target itself, by name or by file,
  // which must then not be touched; else removes an old backup there.
  bool clearBackupName(const std::filesystem::path& backupPath, const struct stat& targetStat);
  void discard();

  std::filesystem::path fileName_;  // as passed, for messages
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool targetExists_ = false;
  int failedErrno_ = 0;
  std::uint64_t written_ = 0;
  unsigned targetMode_ = 0;
  unsigned targetUid_ = 0;
  unsigned targetGid_ = 0;
  std::uint64_t targetDev_ = 0;
  std::uint64_t targetIno_ = 0;
};

}  // namespace yomiku::platform
