#include "platform/safe_file_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/file_io.h"

namespace yomiku::platform {

using namespace yomiku::literals;

namespace {

// The file a rename replaces, held open across the rename. Its last name goes
// with the rename, and the last reference then frees its blocks: 20 ms for a
// 38 MB file on a disk mounted with discard, spent in the rename itself. Held,
// the new file is in place and on the disk first; the old one is let go
// afterwards on a thread of its own. A failed save lets it go at once.
class ReplacedFile {
 public:
  explicit ReplacedFile(const std::filesystem::path& target)
      : fd_(::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)) {}
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  ~ReplacedFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  void releaseLater() {
    if (fd_ < 0) return;
    try {
      std::thread([fd = fd_] { ::close(fd); }).detach();
      fd_ = -1;
    } catch (const std::system_error&) {
      // No thread: the destructor closes it here.
    }
  }

 private:
  int fd_;
};

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit
constexpr std::size_t kTempSuffixLength = 12;
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  const auto folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// ".migemo-dict.yomiku-": every temporary file of one target starts so. The
// target's name is kept short enough to stay within the system's limit.
std::string TempPrefixOf(const std::filesystem::path& target) {
  return "." + target.filename().native().substr(0, 200) + ".yomiku-";
}

bool IsTempSuffix(std::string_view s) {
  return s.size() == kTempSuffixLength && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

// A name nobody can guess, so that no one can put a file or a link there
// before us; O_EXCL makes sure that what we open is our own new file.
std::filesystem::path TempNameBeside(const std::filesystem::path& target) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string name = TempPrefixOf(target);
  for (std::size_t i = 0; i < kTempSuffixLength; ++i) name += kLetters[pick(device)];
  return FolderOf(target) / name;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A writer holds a lock on its temporary file while it lives; the system
// drops the lock of one that was killed. So a temporary file of the target
// that can be locked is left over and goes. (Between a writer's creating its
// file and locking it another save of the same file could take it for a
// left-over; that save's rename then fails and reports it, nothing is lost.)
void RemoveLeftoverTempFiles(const std::filesystem::path& target) {
  const std::string prefix = TempPrefixOf(target);
  std::error_code ec;
  std::vector<std::filesystem::path> found;
  for (auto it = std::filesystem::directory_iterator(FolderOf(target), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().native();
    if (name.starts_with(prefix) && IsTempSuffix(std::string_view(name).substr(prefix.size()))) {
      found.push_back(it->path());
    }
  }
  for (const auto& path : found) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && SameFile(held, named)) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

// Writes all of bytes at the file's position; the errno of the failure, or 0.
int WriteAll(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // One call writes at most about 2 GiB on Linux; the loop takes the rest.
    const std::size_t chunk = std::min<std::size_t>(size - done, std::size_t{1} << 30);
    const ssize_t n = ::write(fd, bytes + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Copies the first size bytes of from (read from its start) to the position
// of to; the errno of the failure, or 0.
int CopyBytes(int from, int to, std::uint64_t size) {
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, kCopyChunk)));
  std::uint64_t offset = 0;
  while (offset < size) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - offset, buffer.size()));
    const ssize_t n = ::pread(from, buffer.data(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // the file is shorter than what was written to it
    if (const int error = WriteAll(to, buffer.data(), static_cast<std::size_t>(n)); error != 0) {
      return error;
    }
    offset += static_cast<std::uint64_t>(n);
  }
  return 0;
}

// Brings a folder's names to the disk; the errno of the failure, or 0.
int SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;  // nothing to sync through
  const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
}

// A new file at backup holding what source holds, with source's owner, group
// and mode; false, with nothing left at backup, when any step fails.
bool CopyToNewFile(const std::filesystem::path& source, const std::filesystem::path& backup) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  const int out =
      ::fstat(in, &st) == 0
          ? ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
          : -1;
  bool ok = out >= 0;
  if (ok) {
    if (::fchown(out, st.st_uid, st.st_gid) != 0) {
      [[maybe_unused]] const int ignored = ::fchown(out, static_cast<uid_t>(-1), st.st_gid);
    }
    ok = ::fchmod(out, st.st_mode & 07777) == 0 &&
         CopyBytes(in, out, static_cast<std::uint64_t>(st.st_size)) == 0 && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    if (!ok) ::unlink(backup.c_str());
  }
  ::close(in);
  return ok && SyncFolder(FolderOf(backup)) == 0;
}

}  // namespace

SafeFileWriter::SafeFileWriter(const std::filesystem::path& fileName) : fileName_(fileName) {
  const auto createError = [&](int errnum) {
    return EFCreateError(FileFailureMessage(u8"ファイル %s を作成できません"_sjis,
                                            PathForMessage(fileName_), errnum));
  };

  // Write through a symbolic link to the file it names: replacing the link
  // itself would cut the file loose from whoever links to it.
  target_ = fileName;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target_.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (hops == kMaxLinkHops) throw createError(ELOOP);
    std::error_code ec;
    const auto link = std::filesystem::read_symlink(target_, ec);
    if (ec) throw createError(ec.value());
    target_ = link.is_absolute() ? link : FolderOf(target_) / link;
  }

  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw createError(EISDIR);
    if (!S_ISREG(st.st_mode)) {
      throw EFCreateError(
          FormatMessage(u8"ファイル %s を作成できません"_sjis, PathForMessage(fileName_)) +
          std::string(u8"（普通のファイルではありません）"_sjis));
    }
    // A rename would get round a file's write protection, which only guards
    // its content; so ask the system whether we may write it.
    if (::access(target_.c_str(), W_OK) != 0) throw createError(errno);
    targetExists_ = true;
    targetMode_ = st.st_mode & 07777;
    targetUid_ = st.st_uid;
    targetGid_ = st.st_gid;
    targetDev_ = st.st_dev;
    targetIno_ = st.st_ino;
  } else if (errno != ENOENT) {
    throw createError(errno);
  }

  RemoveLeftoverTempFiles(target_);

  // While the content is being written nobody else may read it when the old
  // file was private; the old file's bits are given once it is ours alone.
  const mode_t createMode = targetExists_ ? 0600 : 0666;
  int error = 0;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = TempNameBeside(target_);
    fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
    error = errno;
    if (fd_ < 0 && error != EEXIST) break;
  }
  if (fd_ < 0) {
    temp_.clear();
    throw createError(error);
  }
  // Marks the file as in use, so that no other save takes it for a left-over.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  if (targetExists_) {
    // Owner and group carry over when we may give them (as root, or our own
    // group); the mode bits must. The owner first: a change of owner clears
    // the set-user-ID bit that the mode may give back.
    if (::fchown(fd_, targetUid_, targetGid_) != 0) {
      [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), targetGid_);
    }
    if (::fchmod(fd_, targetMode_) != 0) {
      error = errno;
      discard();
      throw createError(error);
    }
  }
}

SafeFileWriter::~SafeFileWriter() {
  discard();
}

void SafeFileWriter::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

std::size_t SafeFileWriter::write(std::string_view bytes) {
  if (fd_ < 0 || failedErrno_ != 0) {
    failedErrno_ = failedErrno_ != 0 ? failedErrno_ : EBADF;
  } else {
    failedErrno_ = WriteAll(fd_, bytes.data(), bytes.size());
  }
  if (failedErrno_ != 0) {
    throw EWriteError(FileFailureMessage(u8"ファイル %s に書き込めません"_sjis,
                                         PathForMessage(fileName_), failedErrno_));
  }
  // The disk starts on these bytes now, while the caller composes the next
  // ones, instead of all of them waiting for the fsync of commit, which still
  // brings every byte to the disk and reports any failure. Only a request: its
  // failure is no error.
  if (!bytes.empty()) {
    ::sync_file_range(fd_, static_cast<off_t>(written_), static_cast<off_t>(bytes.size()),
                      SYNC_FILE_RANGE_WRITE);
  }
  written_ += bytes.size();
  return bytes.size();
}

SafeFileWriter::Backup SafeFileWriter::commit(
    const std::optional<std::filesystem::path>& backupPath) {
  const auto writeError = [&](int errnum) {
    discard();
    return EWriteError(FileFailureMessage(u8"ファイル %s に書き込めません"_sjis,
                                          PathForMessage(fileName_), errnum));
  };
  // An incomplete content must never take the target's name.
  if (failedErrno_ != 0 || fd_ < 0) throw writeError(failedErrno_ != 0 ? failedErrno_ : EBADF);
  if (::fsync(fd_) != 0) throw writeError(errno);

  struct stat targetStat {};
  const bool targetThere = ::stat(target_.c_str(), &targetStat) == 0;
  if (targetThere && targetStat.st_nlink > 1 && S_ISREG(targetStat.st_mode)) {
    return commitInPlace(backupPath);
  }

  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw writeError(errno);

  Backup backup = Backup::NotAsked;
  bool movedAway = false;
  if (backupPath) {
    if (!targetThere) {
      backup = Backup::NoPreviousFile;
    } else if (!clearBackupName(*backupPath, targetStat)) {
      backup = Backup::SameAsTarget;
    } else {
      // A second name for the previous file keeps it under the target name
      // too until the new one replaces it; where the file system has no
      // links, it is moved, and the target name stands empty for a moment.
      if (::link(target_.c_str(), backupPath->c_str()) != 0) {
        if (::rename(target_.c_str(), backupPath->c_str()) != 0) {
          discard();
          throw Error(std::string(u8"バックアップファイルを作れなかった"_sjis));
        }
        movedAway = true;
      }
      backup = Backup::Made;
    }
  }

  ReplacedFile replaced(target_);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    if (movedAway) ::rename(backupPath->c_str(), target_.c_str());
    discard();
    throw EFCreateError(FileFailureMessage(u8"ファイル %s を作成できません"_sjis,
                                           PathForMessage(fileName_), error));
  }
  temp_.clear();

  // The rename lives in the folder; until the folder reaches the disk a crash
  // could still bring back the old name.
  if (const int error = SyncFolder(FolderOf(target_)); error != 0) throw writeError(error);
  replaced.releaseLater();
  return backup;
}

bool SafeFileWriter::clearBackupName(const std::filesystem::path& backupPath,
                                     const struct stat& targetStat) {
  struct stat backupStat {};
  const bool backupThere = ::lstat(backupPath.c_str(), &backupStat) == 0;
  // Deleting the "old backup" would delete the very file to be kept.
  if (backupPath.lexically_normal() == target_.lexically_normal() ||
      (backupThere && SameFile(targetStat, backupStat))) {
    return false;
  }
  if (backupThere && !S_ISDIR(backupStat.st_mode) && ::unlink(backupPath.c_str()) != 0 &&
      errno != ENOENT) {
    discard();
    throw Error(std::string(u8"バックアップファイルを消せなかった？"_sjis));
  }
  return true;
}

SafeFileWriter::Backup SafeFileWriter::commitInPlace(
    const std::optional<std::filesystem::path>& backupPath) {
  const auto writeError = [&](int errnum) {
    discard();
    return EWriteError(FileFailureMessage(u8"ファイル %s に書き込めません"_sjis,
                                          PathForMessage(fileName_), errnum));
  };

  // The previous text cannot keep its file, which is about to be overwritten
  // for all of its names: the backup is a copy.
  Backup backup = Backup::NotAsked;
  if (backupPath) {
    struct stat targetStat {};
    ::stat(target_.c_str(), &targetStat);
    if (!clearBackupName(*backupPath, targetStat)) {
      backup = Backup::SameAsTarget;
    } else {
      if (!CopyToNewFile(target_, *backupPath)) {
        discard();
        throw Error(std::string(u8"バックアップファイルを作れなかった"_sjis));
      }
      backup = Backup::Made;
    }
  }

  const int out = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (out < 0) {
    const int error = errno;
    discard();
    throw EFCreateError(FileFailureMessage(u8"ファイル %s を作成できません"_sjis,
                                           PathForMessage(fileName_), error));
  }
  // Room first: a disk that is too full stops the save before the first byte
  // of the old text is overwritten. File systems without it go on unchecked.
  if (written_ > 0 && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(written_)) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    const int error = errno;
    ::close(out);
    throw writeError(error);
  }

  int error = CopyBytes(fd_, out, written_);
  if (error == 0 && ::ftruncate(out, static_cast<off_t>(written_)) != 0) error = errno;
  if (error == 0 && ::fsync(out) != 0) error = errno;
  if (::close(out) != 0 && error == 0) error = errno;
  if (error != 0) {
    // The target holds part of the new text; the whole of it stays in the
    // temporary file, which the message names.
    ::close(fd_);
    fd_ = -1;
    const std::filesystem::path kept = std::exchange(temp_, {});
    throw EWriteError(
        FileFailureMessage(u8"ファイル %s に書き込めません"_sjis, PathForMessage(fileName_),
                           error) +
        FormatMessage(u8"。保存する内容は %s に残してあります"_sjis, PathForMessage(kept)));
  }
  discard();
  return backup;
}

}  // namespace yomiku::platform
