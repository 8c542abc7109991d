// Where the settings file lives. A yomiku.ini beside the program file keeps
// the portable form: the program and its settings travel together, and the
// tests rely on it. Otherwise the settings live where Linux keeps a user's
// settings, so that an installed program, whose folder the user cannot write,
// still keeps them.
#pragma once

#include <filesystem>
#include <string_view>

namespace yomiku::platform {

// The settings file for the program at programPath:
// - the file SettingsFilePath(programPath) when anything stands at that name
//   (a broken one is then reported rather than passed over);
// - else xdgConfigHome/yomiku/yomiku.ini, when xdgConfigHome is an absolute
//   path (a relative or empty one is ignored, as the XDG base directories
//   say);
// - else home/.config/yomiku/yomiku.ini, when home is an absolute path;
// - else the file beside the program, as there is nowhere else.
// Nothing is created.
std::filesystem::path ChooseSettingsFile(const std::filesystem::path& programPath,
                                         std::string_view xdgConfigHome, std::string_view home);

// ChooseSettingsFile with XDG_CONFIG_HOME and HOME of the environment (the
// password database's home folder when HOME is unset).
std::filesystem::path SettingsFileOfUser(const std::filesystem::path& programPath);

// Makes the folder of settingsFile and every missing folder above it, each
// readable by its owner only. False when a folder cannot be made; the write
// of the file then reports the failure with the file's name.
bool CreateSettingsFolder(const std::filesystem::path& settingsFile);

}  // namespace yomiku::platform
