// Replacing a file: what stands on disk after success and after each fault,
// checked byte for byte, with no temporary file left behind.
#include "platform/safe_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../support/file_faults.h"
#include "jconvert/sjis_literal.h"
#include "platform/errors.h"

namespace yomiku::platform {
namespace {

using namespace yomiku::literals;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;

unsigned ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

std::string CreateMessage(const std::filesystem::path& p) {
  return FormatMessage(u8"ファイル %s を作成できません"_sjis, p.string());
}

SafeFileWriter::Backup Replace(const std::filesystem::path& target, std::string_view bytes,
                               const std::optional<std::filesystem::path>& backup = {}) {
  SafeFileWriter file(target);
  EXPECT_EQ(file.write(bytes), bytes.size());
  return file.commit(backup);
}

TEST(SafeFileWriter, ReplacesTheContentAndKeepsThePermissionBits) {
  TempFolder dir;
  WriteBytes(dir / "dict", "old content");
  ::chmod((dir / "dict").c_str(), 0640);
  EXPECT_EQ(Replace(dir / "dict", "new"), SafeFileWriter::Backup::NotAsked);
  EXPECT_EQ(ReadBytes(dir / "dict"), "new");
  EXPECT_EQ(ModeOf(dir / "dict"), 0640u);
  EXPECT_EQ(dir.names(), Names{"dict"});
}

TEST(SafeFileWriter, NewFileGetsTheUsualModeAndNoBackup) {
  TempFolder dir;
  const mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(Replace(dir / "dict", std::string("a\0b", 3), dir / "dict.bak"),
            SafeFileWriter::Backup::NoPreviousFile);
  EXPECT_EQ(ReadBytes(dir / "dict"), std::string("a\0b", 3));
  EXPECT_EQ(ModeOf(dir / "dict"), 0666u & ~mask);
  EXPECT_EQ(dir.names(), Names{"dict"});
}

TEST(SafeFileWriter, BackupHoldsThePreviousFileAndTheOldBackupIsGone) {
  TempFolder dir;
  WriteBytes(dir / "dict", "first");
  WriteBytes(dir / "dict.bak", "ancient");
  EXPECT_EQ(Replace(dir / "dict", "second", dir / "dict.bak"), SafeFileWriter::Backup::Made);
  EXPECT_EQ(ReadBytes(dir / "dict"), "second");
  EXPECT_EQ(ReadBytes(dir / "dict.bak"), "first");
  // The backup is a file of its own, not a second name of the new one.
  EXPECT_EQ(Replace(dir / "dict", "third", dir / "dict.bak"), SafeFileWriter::Backup::Made);
  EXPECT_EQ(ReadBytes(dir / "dict"), "third");
  EXPECT_EQ(ReadBytes(dir / "dict.bak"), "second");
  EXPECT_EQ(dir.names(), (Names{"dict", "dict.bak"}));
}

TEST(SafeFileWriter, BackupNamedLikeTheTargetIsNotMadeAndTheTargetIsNotLost) {
  TempFolder dir;
  WriteBytes(dir / "dict.bak", "old");
  EXPECT_EQ(Replace(dir / "dict.bak", "new", dir / "./dict.bak"),
            SafeFileWriter::Backup::SameAsTarget);
  EXPECT_EQ(ReadBytes(dir / "dict.bak"), "new");
  // Two names of one file stand in for a file system that ignores letter
  // case, where dict.BAK and dict.bak are one entry: deleting the "old
  // backup" there would delete the target.
  WriteBytes(dir / "dict.BAK", "old");
  std::filesystem::remove(dir / "dict.bak");
  std::filesystem::create_hard_link(dir / "dict.BAK", dir / "dict.bak");
  EXPECT_EQ(Replace(dir / "dict.BAK", "new", dir / "dict.bak"),
            SafeFileWriter::Backup::SameAsTarget);
  EXPECT_EQ(ReadBytes(dir / "dict.BAK"), "new");
  EXPECT_EQ(dir.names(), (Names{"dict.BAK", "dict.bak"}));
}

TEST(SafeFileWriter, WritesThroughSymbolicLinks) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "real");
  WriteBytes(dir / "real" / "dict", "old");
  std::filesystem::create_symlink("real/dict", dir / "hop");
  std::filesystem::create_symlink("hop", dir / "link");
  SafeFileWriter file(dir / "link");
  EXPECT_EQ(file.target(), dir / "real" / "dict");
  file.write("new");
  EXPECT_EQ(file.commit(dir / "real" / "dict.bak"), SafeFileWriter::Backup::Made);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
  EXPECT_EQ(std::filesystem::read_symlink(dir / "hop"), "real/dict");
  EXPECT_EQ(ReadBytes(dir / "real" / "dict"), "new");
  EXPECT_EQ(ReadBytes(dir / "real" / "dict.bak"), "old");
}

TEST(SafeFileWriter, DiskFullPartWayLeavesTheTargetAndTheBackupAsTheyWere) {
  TempFolder dir;
  WriteBytes(dir / "dict", "previous dictionary");
  WriteBytes(dir / "dict.bak", "older backup");
  const std::string big(64 * 1024, 'x');
  const int code = test::InChildWithFileSizeLimit(4096, [&] {
    SafeFileWriter file(dir / "dict");
    const std::size_t written = file.write(big);
    if (written >= big.size()) return 1;
    try {
      file.commit(dir / "dict.bak");
    } catch (const EWriteError&) {
      return 0;
    }
    return 2;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(dir / "dict"), "previous dictionary");
  EXPECT_EQ(ReadBytes(dir / "dict.bak"), "older backup");
  EXPECT_EQ(dir.names(), (Names{"dict", "dict.bak"}));
}

TEST(SafeFileWriter, RefusesWhatCannotBeWrittenAndChangesNothing) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "folder");
  WriteBytes(dir / "dict", "kept");
  for (const char* name : {"folder", "missing/dict"}) {
    try {
      SafeFileWriter file(dir / name);
      ADD_FAILURE() << name;
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.message(), CreateMessage(dir / name));
    }
  }
  EXPECT_EQ(dir.names(), (Names{"dict", "folder"}));
}

TEST(SafeFileWriter, ReadOnlyTargetIsRefusedAndKept) {
  TempFolder dir;
  WriteBytes(dir / "dict", "kept");
  ::chmod((dir / "dict").c_str(), 0444);
  if (!test::Protect(dir / "dict")) GTEST_SKIP() << "cannot make a file read-only for root here";
  EXPECT_THROW(SafeFileWriter{dir / "dict"}, EFCreateError);
  test::Unprotect(dir / "dict");
  EXPECT_EQ(ReadBytes(dir / "dict"), "kept");
  EXPECT_EQ(dir.names(), Names{"dict"});
}

TEST(SafeFileWriter, FolderThatCannotBeWrittenIsRefused) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "locked");
  WriteBytes(dir / "locked" / "dict", "kept");
  if (!test::Protect(dir / "locked")) GTEST_SKIP() << "cannot lock a folder for root here";
  try {
    SafeFileWriter file(dir / "locked" / "dict");
    ADD_FAILURE();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.message(), CreateMessage(dir / "locked" / "dict"));
  }
  test::Unprotect(dir / "locked");
  EXPECT_EQ(ReadBytes(dir / "locked" / "dict"), "kept");
  EXPECT_EQ(dir.names(), Names{"locked"});
}

TEST(SafeFileWriter, BackupFailuresLeaveTheTargetAndRemoveTheTemporaryFile) {
  TempFolder dir;
  WriteBytes(dir / "dict", "kept");
  // An old backup in a folder where nothing may be deleted.
  std::filesystem::create_directory(dir / "locked");
  WriteBytes(dir / "locked" / "dict.bak", "old backup");
  // A backup name taken by a folder, which is never deleted.
  std::filesystem::create_directories(dir / "dict.bak" / "inside");
  struct Case {
    std::filesystem::path backup;
    std::string_view message;
  } cases[] = {{dir / "dict.bak", u8"バックアップファイルを作れなかった"_sjis},
               {dir / "locked" / "dict.bak", u8"バックアップファイルを消せなかった？"_sjis}};
  const bool locked = test::Protect(dir / "locked");
  for (const Case& c : cases) {
    if (!locked && c.backup.parent_path() == dir / "locked") continue;
    SafeFileWriter file(dir / "dict");
    file.write("new");
    try {
      file.commit(c.backup);
      ADD_FAILURE() << c.backup;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message) << c.backup;
    }
    EXPECT_EQ(ReadBytes(dir / "dict"), "kept") << c.backup;
    EXPECT_EQ(dir.names(), (Names{"dict", "dict.bak", "locked"})) << c.backup;
  }
  test::Unprotect(dir / "locked");
  EXPECT_EQ(ReadBytes(dir / "locked" / "dict.bak"), "old backup");
  if (!locked) GTEST_SKIP() << "cannot lock a folder for root here; undeletable backup untested";
}

}  // namespace
}  // namespace yomiku::platform
