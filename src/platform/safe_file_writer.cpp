#include "platform/safe_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>

#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/file_io.h"

namespace yomiku::platform {

using namespace yomiku::literals;

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  const auto folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// A name nobody can guess, so that no one can put a file or a link there
// before us; O_EXCL makes sure that what we open is our own new file. The
// target's name is kept short enough to stay within the system's limit.
std::filesystem::path TempNameBeside(const std::filesystem::path& target) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string name = ".";
  name += target.filename().native().substr(0, 200);
  name += ".yomiku-";
  for (int i = 0; i < 12; ++i) name += kLetters[pick(device)];
  return FolderOf(target) / name;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

SafeFileWriter::SafeFileWriter(const std::filesystem::path& fileName) : fileName_(fileName) {
  const auto createError = [&] {
    return EFCreateError(
        FormatMessage(u8"ファイル %s を作成できません"_sjis, PathForMessage(fileName_)));
  };

  // Write through a symbolic link to the file it names: replacing the link
  // itself would cut the file loose from whoever links to it.
  target_ = fileName;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target_.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (hops == kMaxLinkHops) throw createError();
    std::error_code ec;
    const auto link = std::filesystem::read_symlink(target_, ec);
    if (ec) throw createError();
    target_ = link.is_absolute() ? link : FolderOf(target_) / link;
  }

  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    // A rename would get round a file's write protection, which only guards
    // its content; so ask the system whether we may write it.
    if (!S_ISREG(st.st_mode) || ::access(target_.c_str(), W_OK) != 0) throw createError();
    targetExists_ = true;
    targetMode_ = st.st_mode & 07777;
    targetGid_ = st.st_gid;
  } else if (errno != ENOENT) {
    throw createError();
  }

  // While the content is being written nobody else may read it when the old
  // file was private; the old file's bits are given once it is ours alone.
  const mode_t createMode = targetExists_ ? 0600 : 0666;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = TempNameBeside(target_);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temp_.clear();
    throw createError();
  }
  if (targetExists_) {
    // The group may fail to carry over (we are not a member); the bits may not.
    [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), targetGid_);
    if (::fchmod(fd_, targetMode_) != 0) {
      discard();
      throw createError();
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
  std::size_t done = 0;
  while (done < bytes.size() && !failed_ && fd_ >= 0) {
    // One call writes at most about 2 GiB on Linux; the loop takes the rest.
    const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30);
    const ssize_t n = ::write(fd_, bytes.data() + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

SafeFileWriter::Backup SafeFileWriter::commit(
    const std::optional<std::filesystem::path>& backupPath) {
  const auto writeError = [&] {
    discard();
    return EWriteError(std::string(u8"ストリームへの書き込みエラー"_sjis));
  };
  // An incomplete content must never take the target's name.
  if (failed_ || fd_ < 0) throw writeError();
  if (::fsync(fd_) != 0) throw writeError();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw writeError();

  Backup backup = Backup::NotAsked;
  bool movedAway = false;
  if (backupPath) {
    struct stat targetStat {};
    struct stat backupStat {};
    const bool targetThere = ::stat(target_.c_str(), &targetStat) == 0;
    const bool backupThere = ::lstat(backupPath->c_str(), &backupStat) == 0;
    if (!targetThere) {
      backup = Backup::NoPreviousFile;
    } else if (backupPath->lexically_normal() == target_.lexically_normal() ||
               (backupThere && SameFile(targetStat, backupStat))) {
      // Deleting the "old backup" would delete the very file to be kept.
      backup = Backup::SameAsTarget;
    } else {
      if (backupThere && !S_ISDIR(backupStat.st_mode) && ::unlink(backupPath->c_str()) != 0 &&
          errno != ENOENT) {
        discard();
        throw Error(std::string(u8"バックアップファイルを消せなかった？"_sjis));
      }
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

  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    if (movedAway) ::rename(backupPath->c_str(), target_.c_str());
    discard();
    throw EFCreateError(
        FormatMessage(u8"ファイル %s を作成できません"_sjis, PathForMessage(fileName_)));
  }
  temp_.clear();

  // The rename lives in the folder; until the folder reaches the disk a crash
  // could still bring back the old name.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
    ::close(folder);
    if (!synced) throw EWriteError(std::string(u8"ストリームへの書き込みエラー"_sjis));
  }
  return backup;
}

}  // namespace yomiku::platform
