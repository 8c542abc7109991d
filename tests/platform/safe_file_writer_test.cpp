// Replacing a file: what stands on disk after success and after each fault,
// checked byte for byte, with no temporary file left behind.
#include "platform/safe_file_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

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

// The mask drops the file type, which st_mode holds too, and keeps the permission, set-id and
// sticky bits.
unsigned ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// The expected messages are built with FileFailureMessage, as the wording itself is checked
// against literal text in CausesAreNamedInTheUsersWords.
std::string CreateMessage(const std::filesystem::path& p, int errnum) {
  return FileFailureMessage(u8"ファイル %s を作成できません"_sjis, p.string(), errnum);
}

std::string WriteMessage(const std::filesystem::path& p, int errnum) {
  return FileFailureMessage(u8"ファイル %s に書き込めません"_sjis, p.string(), errnum);
}

struct stat StatOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st;
}

// One whole save: the constructor opens it, write takes the bytes, and only commit puts them in
// the target's place. The result tells what became of the backup.
SafeFileWriter::Backup Replace(const std::filesystem::path& target, std::string_view bytes,
                               const std::optional<std::filesystem::path>& backup = {}) {
  SafeFileWriter file(target);
  EXPECT_EQ(file.write(bytes), bytes.size());
  return file.commit(backup);
}

// 0640 is not what a new file gets under the common umask 022, which is 0644, so the bits must
// have been taken from the old file.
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
  // umask can only be read by setting it, so it is set and put back at once. With a mask of 022
  // the new file should have 0666 & ~022 = 0644.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // The length is given because of the NUL in the middle: a writer that stopped there would save
  // one byte of three. A backup is asked for, but with no previous file none may appear.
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
  // Each save moves the contents on by one: "ancient" is dropped, "first" becomes the backup and
  // "second" the file.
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
  // The "./" makes the two paths differ as text though they lead to one entry, so comparing the
  // strings would not be enough.
  EXPECT_EQ(Replace(dir / "dict.bak", "new", dir / "./dict.bak"),
            SafeFileWriter::Backup::SameAsTarget);
  EXPECT_EQ(ReadBytes(dir / "dict.bak"), "new");
  // Two names of one file stand in for a file system that ignores letter
  // case, where dict.BAK and dict.bak are one entry: deleting the "old
  // backup" there would delete the target.
  WriteBytes(dir / "dict.BAK", "old");
  // The name must be free first, since create_hard_link fails on an existing one.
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
  // Link targets are relative to the folder of the link: link leads to hop, and hop to real/dict.
  // The writer must follow both steps, or the rename would put a plain file in place of a link and
  // leave the real one old.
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
  // The size limit stands in for a full disk and is set in a child, so that the test program
  // itself can still write. The function's result comes back as the exit code: 1 means that write
  // did not throw, 2 that commit went through, 3 a wrong message, and 0 that both calls failed as
  // they should.
  const int code = test::InChildWithFileSizeLimit(4096, [&] {
    SafeFileWriter file(dir / "dict");
    try {
      file.write(big);
      return 1;
    } catch (const EWriteError& e) {
      if (e.message() != WriteMessage(dir / "dict", EFBIG)) return 3;
    }
    // After a failed write commit must throw too, since the temporary file holds only part of the
    // text and would replace a complete dictionary.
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

// The refusal comes from the constructor, before a byte is written, so the caller learns of it
// while the old file is untouched.
TEST(SafeFileWriter, RefusesWhatCannotBeWrittenAndChangesNothing) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "folder");
  WriteBytes(dir / "dict", "kept");
  const struct {
    const char* name;
    int cause;
  } cases[] = {{"folder", EISDIR}, {"missing/dict", ENOENT}};
  for (const auto& c : cases) {
    try {
      SafeFileWriter file(dir / c.name);
      ADD_FAILURE() << c.name;
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.message(), CreateMessage(dir / c.name, c.cause));
    }
  }
  // A device can be opened for writing, and a rename over it would leave an ordinary file in its
  // place. No errno describes this, so the reason is a text of its own after the usual message.
  try {
    SafeFileWriter file("/dev/null");
    ADD_FAILURE();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.message(), FormatMessage(u8"ファイル %s を作成できません"_sjis, "/dev/null") +
                               std::string(u8"（普通のファイルではありません）"_sjis));
  }
  EXPECT_EQ(dir.names(), (Names{"dict", "folder"}));
}

TEST(SafeFileWriter, ReadOnlyTargetIsRefusedAndKept) {
  TempFolder dir;
  WriteBytes(dir / "dict", "kept");
  ::chmod((dir / "dict").c_str(), 0444);
  // A rename needs write permission for the folder only, so without a check of its own the writer
  // would replace a read-only file. Root is not held by the mode bits, and where Protect cannot
  // stop it either the test is skipped.
  if (!test::Protect(dir / "dict")) GTEST_SKIP() << "cannot make a file read-only for root here";
  try {
    SafeFileWriter file(dir / "dict");
    ADD_FAILURE();
  } catch (const EFCreateError& e) {
    // The bits stop a user with EACCES, the immutable flag root with EPERM:
    // both are a missing permission to the user.
    EXPECT_EQ(e.message(), CreateMessage(dir / "dict", EACCES));
  }
  test::Unprotect(dir / "dict");
  EXPECT_EQ(ReadBytes(dir / "dict"), "kept");
  EXPECT_EQ(dir.names(), Names{"dict"});
}

TEST(SafeFileWriter, FolderThatCannotBeWrittenIsRefused) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "locked");
  WriteBytes(dir / "locked" / "dict", "kept");
  // The opposite case: the file may be written, but its folder takes no new entry, so there is no
  // place for the temporary file.
  if (!test::Protect(dir / "locked")) GTEST_SKIP() << "cannot lock a folder for root here";
  try {
    SafeFileWriter file(dir / "locked" / "dict");
    ADD_FAILURE();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.message(), CreateMessage(dir / "locked" / "dict", EACCES));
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
    // Only the row that needs the locked folder is left out; the other still runs, and the skip is
    // reported at the end of the test.
    if (!locked && c.backup.parent_path() == dir / "locked") continue;
    SafeFileWriter file(dir / "dict");
    file.write("new");
    try {
      file.commit(c.backup);
      ADD_FAILURE() << c.backup;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message) << c.backup;
    }
    // file is still alive at these checks, so the temporary file must have been removed by the
    // failing commit and not by the destructor.
    EXPECT_EQ(ReadBytes(dir / "dict"), "kept") << c.backup;
    EXPECT_EQ(dir.names(), (Names{"dict", "dict.bak", "locked"})) << c.backup;
  }
  test::Unprotect(dir / "locked");
  EXPECT_EQ(ReadBytes(dir / "locked" / "dict.bak"), "old backup");
  if (!locked) GTEST_SKIP() << "cannot lock a folder for root here; undeletable backup untested";
}

TEST(SafeFileWriter, CausesAreNamedInTheUsersWords) {
  // EACCES and EPERM share one text, as both mean a missing permission to the user. EOVERFLOW has
  // no wording of its own and shows the fallback with the bare number, which is 75 on Linux.
  const struct {
    int errnum;
    std::string_view cause;
  } cases[] = {
      {ENOSPC, u8"ディスクがいっぱいです"_sjis},
      {EROFS, u8"読み取り専用のファイルシステムです"_sjis},
      {EACCES, u8"書き込む権限がありません"_sjis},
      {EPERM, u8"書き込む権限がありません"_sjis},
      {EDQUOT, u8"ディスクの使用量の上限を超えます"_sjis},
      {EFBIG, u8"ファイルの大きさの上限を超えます"_sjis},
      {EIO, u8"ディスクの読み書きに失敗しました"_sjis},
      {EOVERFLOW, u8"システムのエラー番号 75"_sjis},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureCause(c.errnum), c.cause) << c.errnum;
  EXPECT_EQ(FileFailureMessage(u8"ファイル %s に書き込めません"_sjis, "d/migemo-dict", ENOSPC),
            u8"ファイル d/migemo-dict に書き込めません（ディスクがいっぱいです）"_sjis);
}

// A second name made with ln: renaming a new file over one name would leave
// the other with the old text.
TEST(SafeFileWriter, AFileOfSeveralNamesIsWrittenInPlaceForAllOfThem) {
  TempFolder dir;
  // The old text is the longer one, so writing in place must also cut the file: otherwise "new"
  // would be followed by the rest of the old text.
  WriteBytes(dir / "dict", "old text, longer than the new");
  std::filesystem::create_hard_link(dir / "dict", dir / "other");
  const ino_t inode = StatOf(dir / "dict").st_ino;
  EXPECT_EQ(Replace(dir / "dict", "new"), SafeFileWriter::Backup::NotAsked);
  EXPECT_EQ(ReadBytes(dir / "other"), "new");
  // The same inode with still two links proves that the file was written and not replaced by a
  // rename.
  EXPECT_EQ(StatOf(dir / "dict").st_ino, inode);
  EXPECT_EQ(StatOf(dir / "dict").st_nlink, 2u);

  // The backup is a copy of its own: a second name would be overwritten too.
  EXPECT_EQ(Replace(dir / "other", "newer and longer", dir / "other.bak"),
            SafeFileWriter::Backup::Made);
  EXPECT_EQ(ReadBytes(dir / "dict"), "newer and longer");
  EXPECT_EQ(ReadBytes(dir / "other.bak"), "new");
  EXPECT_EQ(StatOf(dir / "other.bak").st_nlink, 1u);
  EXPECT_EQ(dir.names(), (Names{"dict", "other", "other.bak"}));

  // A backup name that is the target's other name is no backup.
  EXPECT_EQ(Replace(dir / "dict", "", dir / "other"), SafeFileWriter::Backup::SameAsTarget);
  EXPECT_EQ(ReadBytes(dir / "other"), "");
}

TEST(SafeFileWriter, TheNewFileKeepsTheOwnerGroupAndModeOfTheOld) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempFolder dir;
  WriteBytes(dir / "dict", "old");
  // Plain numbers are enough for chown, no such accounts need exist. The ids differ from root's 0,
  // which a file newly made by this process would otherwise have.
  ASSERT_EQ(::chown((dir / "dict").c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod((dir / "dict").c_str(), 0640), 0);
  Replace(dir / "dict", "new", dir / "dict.bak");
  for (const char* name : {"dict", "dict.bak"}) {
    const struct stat st = StatOf(dir / name);
    EXPECT_EQ(st.st_uid, 4321u) << name;
    EXPECT_EQ(st.st_gid, 8765u) << name;
    EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
  }
  // The copy a file of two names gets as its backup is given them too.
  std::filesystem::create_hard_link(dir / "dict", dir / "other");
  Replace(dir / "dict", "newer", dir / "dict.bak");
  const struct stat backup = StatOf(dir / "dict.bak");
  EXPECT_EQ(ReadBytes(dir / "dict.bak"), "new");
  EXPECT_EQ(backup.st_uid, 4321u);
  EXPECT_EQ(backup.st_gid, 8765u);
  EXPECT_EQ(backup.st_mode & 07777, 0640u);
}

TEST(SafeFileWriter, TheNextSaveOfAFileRemovesWhatAKilledSaveLeft) {
  TempFolder dir;
  WriteBytes(dir / "dict", "old");
  WriteBytes(dir / "other", "old");
  for (const char* name : {"dict", "other"}) {
    // The child is needed for its death, not for a limit, hence RLIM_INFINITY. SIGKILL lets no
    // destructor run, so the temporary file stays, and the helper reports the signal as 128 + 9 =
    // 137.
    const int code = test::InChildWithFileSizeLimit(RLIM_INFINITY, [&] {
      SafeFileWriter file(dir / name);
      file.write("half of the new");
      ::kill(::getpid(), SIGKILL);
      return 0;
    });
    ASSERT_EQ(code, 128 + SIGKILL);
  }
  // Two files and the two temporary files left behind: saving "other" did not clear away what
  // belongs to "dict".
  ASSERT_EQ(dir.names().size(), 4u);
  // A name that only looks like one is someone else's file.
  WriteBytes(dir / ".dict.yomiku-notours", "x");

  // A save in progress of the same file keeps its own.
  SafeFileWriter running(dir / "dict");
  running.write("running");
  Replace(dir / "dict", "new");
  EXPECT_EQ(ReadBytes(dir / "dict"), "new");
  const Names names = dir.names();
  // What the killed save of "other" left is not touched by a save of "dict"; it waits for the next
  // save of its own file.
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.starts_with(".other.yomiku-"); }),
            1);
  EXPECT_EQ(std::count(names.begin(), names.end(), running.tempFile().filename().string()), 1);
  EXPECT_EQ(names.size(), 5u);  // dict, other, the two temporary files, the look-alike
  // The later commit wins: "running" replaces the "new" saved in between.
  running.commit();
  EXPECT_EQ(ReadBytes(dir / "dict"), "running");
}

// The copy over a file of several names fails part-way (its size limit stands
// in for a disk that fills up): the complete new text stays in the temporary
// file, which the message names, since the target now holds part of it.
TEST(SafeFileWriter, ACopyInPlaceThatFailsKeepsTheNewTextInTheTemporaryFile) {
  TempFolder dir;
  const std::string oldText(16 * 1024, 'o');
  const std::string newText(64 * 1024, 'n');
  WriteBytes(dir / "dict", oldText);
  std::filesystem::create_hard_link(dir / "dict", dir / "other");
  const int code = test::InChildWithFileSizeLimit(RLIM_INFINITY, [&] {
    SafeFileWriter file(dir / "dict");
    file.write(newText);
    const std::filesystem::path temp = file.tempFile();
    // Lowered only after write, so the temporary file is complete with its 64 KiB and it is the
    // copy in commit that fails at 4096 bytes. The hard limit goes down too and an ordinary user
    // cannot raise it again, one more reason for the child.
    const rlimit r{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &r);
    try {
      file.commit();
    } catch (const EWriteError& e) {
      const std::string expected =
          WriteMessage(dir / "dict", EFBIG) +
          FormatMessage(u8"。保存する内容は %s に残してあります"_sjis, temp.string());
      return e.message() == expected ? 0 : 1;
    }
    return 2;
  });
  EXPECT_EQ(code, 0);
  const Names names = dir.names();
  ASSERT_EQ(names.size(), 3u);
  // The names come sorted, and the temporary file's leading dot puts it before "dict" and "other".
  EXPECT_EQ(ReadBytes(dir / names[0]), newText);
  // The copy overwrites from the start without emptying the target first: 4096 bytes of the new
  // text are followed by the remaining 12288 of the old.
  EXPECT_EQ(ReadBytes(dir / "other"), newText.substr(0, 4096) + oldText.substr(4096));
}

}  // namespace
}  // namespace yomiku::platform
