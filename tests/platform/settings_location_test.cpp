/*
 * Checks which settings file ChooseSettingsFile picks from a program path and two folder values,
 * and how CreateSettingsFolder makes the folders above such a file. Each test works in its own
 * scratch folder, where SetUp puts a one-byte program under bin and TearDown removes the whole
 * tree. The folder values go in as arguments, so the tests neither read nor change the process's
 * environment.
 */
#include "platform/settings_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace yomiku::platform {
namespace {

namespace fs = std::filesystem;

class SettingsLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so name must be a writable string and holds the
    // real path only after the call.
    std::string name = (fs::temp_directory_path() / "yomiku-settings-XXXXXX").native();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir_ = name;
    fs::create_directories(dir_ / "bin");
    program_ = dir_ / "bin" / "yomiku";
    std::ofstream(program_).put('x');
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  fs::path program_;
};

TEST_F(SettingsLocation, UsersFolderUnlessAFileStandsBesideTheProgram) {
  const std::string xdg = (dir_ / "xdg").native();
  const std::string home = (dir_ / "home").native();
  const fs::path underXdg = dir_ / "xdg" / "yomiku" / "yomiku.ini";
  const fs::path underHome = dir_ / "home" / ".config" / "yomiku" / "yomiku.ini";
  const fs::path beside = dir_ / "bin" / "yomiku.ini";
  const struct {
    const char* what;
    std::string xdgConfigHome;
    std::string home;
    fs::path settings;
  } cases[] = {
      {"XDG_CONFIG_HOME set", xdg, home, underXdg},
      {"XDG_CONFIG_HOME with a trailing slash", xdg + "/", home, underXdg},
      {"XDG_CONFIG_HOME unset", "", home, underHome},
      {"XDG_CONFIG_HOME relative, which does not count", "xdg", home, underHome},
      {"HOME relative and no XDG_CONFIG_HOME", "", "home", beside},
      {"neither", "", "", beside},
  };
  for (const auto& c : cases) {
    // Paths compare element by element, so a doubled slash left by the trailing-slash case would
    // still count as equal.
    EXPECT_EQ(ChooseSettingsFile(program_, c.xdgConfigHome, c.home), c.settings) << c.what;
  }
  // Nothing was made on the way.
  EXPECT_FALSE(fs::exists(dir_ / "xdg"));
  EXPECT_FALSE(fs::exists(dir_ / "home"));
}

TEST_F(SettingsLocation, AnythingBesideTheProgramKeepsThePortableForm) {
  const fs::path beside = dir_ / "bin" / "yomiku.ini";
  const std::string xdg = (dir_ / "xdg").native();
  std::ofstream(beside) << "[General]\r\n";
  EXPECT_EQ(ChooseSettingsFile(program_, xdg, "/home/u"), beside);
  // A folder or a dangling link there is the user's to hear about, not a
  // reason to read other settings silently.
  fs::remove(beside);
  fs::create_directory(beside);
  EXPECT_EQ(ChooseSettingsFile(program_, xdg, "/home/u"), beside);
  fs::remove(beside);
  // The target does not exist, so a check that follows links would find nothing here; the link
  // itself has to count.
  fs::create_symlink(dir_ / "nowhere.ini", beside);
  EXPECT_EQ(ChooseSettingsFile(program_, xdg, "/home/u"), beside);
  // The settings of a renamed program bear its name.
  EXPECT_EQ(ChooseSettingsFile(dir_ / "bin" / "yomiku-test", xdg, "/home/u"),
            dir_ / "xdg" / "yomiku" / "yomiku.ini");
}

TEST_F(SettingsLocation, MissingFoldersAreMadeForTheOwnerOnly) {
  const fs::path settings = dir_ / "home" / ".config" / "yomiku" / "yomiku.ini";
  ASSERT_TRUE(CreateSettingsFolder(settings));
  for (const fs::path& made : {dir_ / "home", dir_ / "home" / ".config", settings.parent_path()}) {
    EXPECT_TRUE(fs::is_directory(made)) << made;
    // The mask keeps the nine rwx bits, so a set-group-ID bit inherited from the parent cannot
    // fail the comparison with 0700.
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  }
  EXPECT_FALSE(fs::exists(settings));
  // A folder that is there already is left as it is.
  fs::permissions(settings.parent_path(), fs::perms::owner_all | fs::perms::group_read);
  // The folder is now 0740, so a call that reset it to 0700 would show.
  EXPECT_TRUE(CreateSettingsFolder(settings));
  EXPECT_EQ(fs::status(settings.parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read);
}

TEST_F(SettingsLocation, FolderThatCannotBeMadeIsReportedAndNothingIsTouched) {
  // A file where a folder belongs stops even root.
  std::ofstream(dir_ / "config") << "not a folder";
  const fs::path throughFile = dir_ / "config" / "yomiku" / "yomiku.ini";
  EXPECT_FALSE(CreateSettingsFolder(throughFile));
  // Here the file has the very name of the folder to be made, not of one further up.
  std::ofstream(dir_ / "yomiku") << "not a folder";
  EXPECT_FALSE(CreateSettingsFolder(dir_ / "yomiku" / "yomiku.ini"));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "config"));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "yomiku"));
  // Root is not stopped by permission bits, so the case would fail there.
  if (::geteuid() != 0) {
    fs::create_directory(dir_ / "locked");
    // Mode 0500 lets the folder be listed and entered, but nothing can be created in it.
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(CreateSettingsFolder(dir_ / "locked" / "yomiku" / "yomiku.ini"));
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace yomiku::platform
