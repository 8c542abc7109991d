#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/safe_file_writer.h"

namespace yomiku::platform {

using namespace yomiku::literals;

namespace {

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names match without regard to the case of ASCII letters; the bytes of a
// two-byte character match exactly.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  while (i < a.size()) {
    // A second byte may be an ASCII letter, which must not be taken for one.
    if (jconvert::IsSjisLeadByte(static_cast<std::uint8_t>(a[i]))) {
      if (a[i] != b[i]) return false;
      if (i + 1 < a.size() && a[i + 1] != b[i + 1]) return false;
      i += 2;
    } else {
      if (asciiLower(a[i]) != asciiLower(b[i])) return false;
      ++i;
    }
  }
  return true;
}

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::int32_t> parseInteger(std::string_view s) {
  std::size_t i = 0;
  bool hex = false;
  if (!s.empty() && s[0] == '$') {
    hex = true, i = 1;
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    hex = true, i = 2;
  }
  if (hex) {
    if (i == s.size()) return std::nullopt;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
      const int d = hexDigit(s[i]);
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<unsigned>(d);
      if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  }
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) negative = s[0] == '-', i = 1;
  if (i == s.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    if (v > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// The last of the sections, or of the lines of a section, whose name matches:
// the one that is read and written to.
template <class Items, class Matches>
auto* findLast(Items& items, Matches matches) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (matches(*it)) return &*it;
  }
  return static_cast<decltype(&*items.rbegin())>(nullptr);
}

template <class Sections>
auto* findSectionIn(Sections& sections, std::string_view name) {
  return findLast(sections, [&](const auto& s) { return sameName(s.name, name); });
}

template <class Lines>
auto* findEntryIn(Lines& lines, std::string_view key) {
  return findLast(lines, [&](const auto& l) { return l.isEntry && sameName(l.name, key); });
}

std::filesystem::path absoluteOrAsGiven(const std::filesystem::path& path) {
  std::error_code ec;
  auto full = std::filesystem::absolute(path, ec);
  return ec ? path : full;
}

}  // namespace

std::filesystem::path SettingsFilePath(const std::filesystem::path& programPath) {
  const std::filesystem::path full = absoluteOrAsGiven(programPath);
  std::string name = full.filename().native();
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  name += ".ini";
  return full.parent_path() / name;
}

IniFile::IniFile(const std::filesystem::path& path) : path_(absoluteOrAsGiven(path)) {
  std::error_code ec;
  // Only a file that is not there reads as empty; anything else that stands in
  // the way of reading it is the user's to hear about.
  if (std::filesystem::status(path_, ec).type() == std::filesystem::file_type::not_found) return;
  parse(ReadWholeFile(path_));
}

IniFile IniFile::fromBytes(std::string_view bytes, const std::filesystem::path& path) {
  IniFile ini;
  if (!path.empty()) ini.path_ = absoluteOrAsGiven(path);
  ini.parse(bytes);
  return ini;
}

void IniFile::parse(std::string_view bytes) {
  const bool text = std::none_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 && b != '\t' && b != '\r' && b != '\n';
  });
  if (!text) bytesNotReadWhole_.assign(bytes);
  if (const auto nul = bytes.find('\0'); nul != std::string_view::npos)
    bytes = bytes.substr(0, nul);
  Section* current = nullptr;
  while (!bytes.empty()) {
    // CR and LF each end a line; the empty line between the two of a CR LF is
    // skipped like any other.
    const auto end = bytes.find_first_of("\r\n");
    std::string_view line = trim(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);

    if (line.empty() || line.front() == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = &sections_.emplace_back();
      current->name = trim(line.substr(1, line.size() - 2));
      continue;
    }
    if (current == nullptr) continue;
    Line& held = current->lines.emplace_back();
    if (const auto eq = line.find('='); eq != std::string_view::npos) {
      held.isEntry = true;
      held.name = trim(line.substr(0, eq));
      held.value = trim(line.substr(eq + 1));
    } else {
      held.name = line;
    }
  }
}

const IniFile::Line* IniFile::findEntry(std::string_view section, std::string_view key) const {
  const Section* s = findSectionIn(sections_, section);
  return s != nullptr ? findEntryIn(s->lines, key) : nullptr;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const Line* entry = findEntry(section, key);
  return std::string(entry != nullptr ? std::string_view(entry->value) : defaultValue);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
  const Line* entry = findEntry(section, key);
  if (entry == nullptr) return defaultValue;
  return parseInteger(entry->value).value_or(defaultValue);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::uint32_t IniFile::readColor(std::string_view section, std::string_view key,
                                 std::uint32_t defaultValue) const {
  return static_cast<std::uint32_t>(
      readInteger(section, key, static_cast<std::int32_t>(defaultValue)));
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = findSectionIn(sections_, section);
  if (s == nullptr) {
    s = &sections_.emplace_back();
    s->name = section;
  }
  Line* entry = findEntryIn(s->lines, key);
  if (entry == nullptr) entry = &s->lines.emplace_back();
  entry->isEntry = true;
  entry->name = key;
  entry->value = value;
}

bool IniFile::CanHoldValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

void IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

void IniFile::writeColor(std::string_view section, std::string_view key, std::uint32_t value) {
  writeInteger(section, key, static_cast<std::int32_t>(value));
}

void IniFile::writeBytesReadTo(const std::filesystem::path& copyPath) const {
  SafeFileWriter file(copyPath);
  file.write(bytesNotReadWhole_);
  file.commit();
}

std::string IniFile::text() const {
  std::string out;
  for (const Section& s : sections_) {
    out += '[';
    out += s.name;
    out += "]\r\n";
    for (const Line& line : s.lines) {
      out += line.name;
      if (line.isEntry) {
        out += '=';
        out += line.value;
      }
      out += "\r\n";
    }
    out += "\r\n";
  }
  return out;
}

void IniFile::updateFile() const {
  if (path_.empty()) throw std::logic_error("IniFile::updateFile: no file to write");
  const auto createError = [&] {
    return EFCreateError(
        FormatMessage(u8"ファイル %s を作成できません"_sjis, PathForMessage(path_)));
  };

  // Write through a symbolic link to the file it names, as writing in place
  // would; renaming over the link itself would turn it into a plain file.
  std::filesystem::path target = path_;
  std::error_code ec;
  if (std::filesystem::is_symlink(path_, ec)) {
    if (auto resolved = std::filesystem::canonical(path_, ec); !ec) target = std::move(resolved);
  }

  // A file the user may not write stays as it is: renaming a new file over
  // it must not be a way around its protection.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
    throw createError();
  }

  const std::string bytes = text();

  static std::atomic<unsigned> counter{0};
  std::string tempName;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempName = target.native() + ".tmp" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1));
    fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw createError();

  bool ok = true;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // Keep the old file's permissions, but the program must be able to read
    // back what it writes: a file it could not read (but could write) is not
    // made so again.
    (void)::fchmod(fd, (old.st_mode & 07777) | S_IRUSR | S_IWUSR);
  }
  std::string_view rest = bytes;
  while (ok && !rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // The rename must not put an unfinished file in place of a good one.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tempName.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tempName.c_str());
    throw createError();
  }
}

}  // namespace yomiku::platform
