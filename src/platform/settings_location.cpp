/*
 * Finds the path of the settings file and, as a separate step, makes the folders above it.
 * SettingsFileOfUser gathers the environment's values and hands them to ChooseSettingsFile, which
 * looks at the disk but changes nothing there. CreateSettingsFolder takes the chosen path.
 */
#include "platform/settings_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ini_file.h"

namespace yomiku::platform {

namespace {

bool isAbsolute(std::string_view folder) {
  return !folder.empty() && folder.front() == '/';
}

// Unset and empty variables both come back as an empty view.
std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

// The entry's strings lie in buffer, so pw_dir is copied out on return. A failed lookup gives an
// empty string, which isAbsolute later rejects.
std::string homeOfPasswordDatabase() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return {};
  }
  return found->pw_dir;
}

}  // namespace

std::filesystem::path ChooseSettingsFile(const std::filesystem::path& programPath,
                                         std::string_view xdgConfigHome, std::string_view home) {
  const std::filesystem::path beside = SettingsFilePath(programPath);
  std::error_code ec;
  // Looks at the link itself, so even a dangling one counts as present.
  if (std::filesystem::symlink_status(beside, ec).type() != std::filesystem::file_type::not_found &&
      !ec) {
    return beside;
  }
  std::filesystem::path folder;
  if (isAbsolute(xdgConfigHome)) {
    folder = std::filesystem::path(xdgConfigHome);
  } else if (isAbsolute(home)) {
    folder = std::filesystem::path(home) / ".config";
  } else {
    return beside;
  }
  return (folder / "yomiku" / "yomiku.ini").lexically_normal();
}

std::filesystem::path SettingsFileOfUser(const std::filesystem::path& programPath) {
  std::string_view home = environment("HOME");
  // Declared out here because home may view it until the call below returns.
  std::string fromDatabase;
  if (home.empty()) {
    fromDatabase = homeOfPasswordDatabase();
    home = fromDatabase;
  }
  return ChooseSettingsFile(programPath, environment("XDG_CONFIG_HOME"), home);
}

bool CreateSettingsFolder(const std::filesystem::path& settingsFile) {
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  // Collects the deepest folder first and stops at the first name that exists. With only /home/a
  // there, /home/a/.config/yomiku comes before /home/a/.config, hence the reversed walk below.
  for (std::filesystem::path folder = settingsFile.parent_path();
       !folder.empty() &&
       std::filesystem::symlink_status(folder, ec).type() == std::filesystem::file_type::not_found;
       folder = folder.parent_path()) {
    missing.push_back(folder);
    // The root is its own parent; without this the loop might not end.
    if (folder == folder.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST passes, as another process may have made the folder meanwhile.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return std::filesystem::is_directory(settingsFile.parent_path(), ec);
}

}  // namespace yomiku::platform
