// Builds both forms the way the program starts them, with the fake services
// and a settings file in a scratch folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tests/support/fake_ui_services.h"
#include "ui/config/config_form.h"
#include "ui/main/main_form.h"

// A folder that is removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the forms; call again after writing a settings file to start over.
  void startForms();
  void closeForms();

  // The debug pane's text, Shift_JIS.
  std::string debugText() const;
  // The debug pane's lines.
  std::vector<std::string> debugLines() const;

  FakeUiServices services;
  ScratchDir scratch;
  std::filesystem::path settingsFile;
  TmainForm* form = nullptr;
};
