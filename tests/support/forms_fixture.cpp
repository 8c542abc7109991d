/*
 * Builds the main and settings forms for one test and destroys them again, with the settings kept
 * in a temporary folder that outlives both. SetUp fixes the settings path before startForms,
 * because the main form receives it on construction. The forms are held in mainForm and
 * configForm, while form also tells closeForms whether there is anything to destroy. The debug
 * readers go through form and so need started forms.
 */
#include "tests/support/forms_fixture.h"

#include <QPlainTextEdit>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/qt/sjis_qstring.h"

ScratchDir::ScratchDir() {
  // mkdtemp replaces the X's in place, so the pattern must be a writable string, read back
  // afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "yomiku-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // Errors land in ec, as an exception must not leave a destructor.
  std::error_code ec;
  // Make every folder writable again so that a test that locked one can be
  // cleaned up.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void FormsTest::SetUp() {
  settingsFile = scratch / "yomiku.ini";
  startForms();
}

void FormsTest::TearDown() {
  closeForms();
}

void FormsTest::startForms() {
  closeForms();
  mainForm = new TmainForm(services, settingsFile);
  yomiku::platform::Guarded(services, mainForm, [] { mainForm->FormCreate(); });
  configForm = new TconfigForm(services, mainForm);
  yomiku::platform::Guarded(services, configForm, [] { configForm->FormCreate(); });
  form = mainForm;
}

void FormsTest::closeForms() {
  if (form == nullptr) return;
  form->close();
  // configForm was built on the main form, so it goes first.
  delete configForm;
  delete form;
  form = nullptr;
}

std::string FormsTest::debugText() const {
  return yomiku::platform::FromQStringLossy(form->forDebugMemo->toPlainText());
}

std::vector<std::string> FormsTest::debugLines() const {
  std::vector<std::string> lines;
  std::string text = debugText();
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    // Without a further break nl is npos and substr clips the count to the rest: "a\nb" gives "a"
    // and "b".
    lines.push_back(text.substr(start, nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}
