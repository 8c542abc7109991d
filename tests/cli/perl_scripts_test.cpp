// The tool against the scripts Migemo's dictionary is built with
// (cmigemo-common's skk2migemo.pl and optimize-dict.pl) on the real SKK
// dictionaries (skkdic, skkdic-extra). The scripts put the words of a reading
// in hash order, which changes from run to run, so the results are compared
// as sets of words per reading.
#include <gtest/gtest.h>

#include "cli/dict_tool.h"
#include "tests/support/file_faults.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace yomiku::cli {
namespace {

using yomiku::test::TempFolder;
using yomiku::test::WriteBytes;

const std::filesystem::path kScripts = "/usr/share/cmigemo/tools";
const std::filesystem::path kSkk = "/usr/share/skk";

using WordSets = std::map<std::string, std::set<std::string>>;

// The words of each reading; a reading without words is left out (the
// scripts write one for an SKK line whose candidates all go) and so is an
// empty word (the scripts keep one that an empty candidate leaves).
WordSets WordSetsOf(const std::string& text) {
  WordSets sets;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::string reading, word;
    std::getline(fields, reading, '\t');
    while (std::getline(fields, word, '\t')) {
      if (!word.empty()) sets[reading].insert(word);
    }
  }
  return sets;
}

// The output of a command line made of fixed paths only.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

std::string Tool(const std::vector<std::string>& args) {
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunDictTool(args, in, out, err), 0) << err.str();
  return out.str();
}

std::string Perl(const std::string& script) {
  return "perl " + (kScripts / script).string();
}

bool HaveScripts() {
  return std::filesystem::exists(kScripts / "skk2migemo.pl") &&
         std::filesystem::exists(kScripts / "optimize-dict.pl") &&
         std::system("perl -e 1 2>/dev/null") == 0;
}

// SKK dictionaries of every shape: the large one, okuri-ari and number
// entries, names, places, stations; EUC-JP with JIS X 0213's three-byte
// characters; skkdic-extra's UTF-8 ones, emoji among them. (utf8/SKK-JISYO.ivd
// holds more characters beyond Shift_JIS than the table has codes: the load
// refuses it, as the editor's does.)
const char* const kSkkFiles[] = {
    "SKK-JISYO.L",          "SKK-JISYO.S",           "SKK-JISYO.jinmei",
    "SKK-JISYO.geo",        "SKK-JISYO.station",     "SKK-JISYO.assoc",
    "SKK-JISYO.edict",      "SKK-JISYO.propernoun",  "SKK-JISYO.JIS3_4",
    "SKK-JISYO.fullname",   "utf8/SKK-JISYO.L.utf8", "utf8/SKK-JISYO.edict2",
    "utf8/SKK-JISYO.emoji", "utf8/SKK-JISYO.pinyin",
};

TEST(PerlScripts, FromSkkGivesTheWordsOfSkk2migemoAndOptimizeDict) {
  if (!HaveScripts()) GTEST_SKIP() << "cmigemo-common's scripts or perl are not installed";
  for (const char* name : kSkkFiles) {
    const std::filesystem::path file = kSkk / name;
    if (!std::filesystem::exists(file)) continue;
    SCOPED_TRACE(name);
    const WordSets ours = WordSetsOf(Tool({"from-skk", file.string()}));
    const WordSets theirs = WordSetsOf(
        Output(Perl("skk2migemo.pl") + " < " + file.string() + " | " + Perl("optimize-dict.pl")));
    EXPECT_FALSE(theirs.empty());
    EXPECT_TRUE(ours == theirs) << ours.size() << " readings against " << theirs.size();
  }
}

TEST(PerlScripts, MergeGivesTheWordsOfCatAndOptimizeDict) {
  if (!HaveScripts()) GTEST_SKIP() << "cmigemo-common's scripts or perl are not installed";
  const std::filesystem::path large = kSkk / "SKK-JISYO.L";
  const std::filesystem::path names = kSkk / "SKK-JISYO.jinmei";
  if (!std::filesystem::exists(large) || !std::filesystem::exists(names)) {
    GTEST_SKIP() << "skkdic and skkdic-extra are not installed";
  }
  // Two large migemo-dicts, as the scripts build them from SKK.
  TempFolder folder;
  const std::string base = (folder / "base").string();
  const std::string mine = (folder / "mine").string();
  WriteBytes(base, Output(Perl("skk2migemo.pl") + " < " + large.string() + " | " +
                          Perl("optimize-dict.pl")));
  WriteBytes(mine, Output(Perl("skk2migemo.pl") + " < " + names.string() + " | " +
                          Perl("optimize-dict.pl")));
  const WordSets ours = WordSetsOf(Tool({"merge", base, mine}));
  const WordSets theirs =
      WordSetsOf(Output("cat " + base + " " + mine + " | " + Perl("optimize-dict.pl")));
  EXPECT_TRUE(ours == theirs) << ours.size() << " readings against " << theirs.size();
}

TEST(PerlScripts, ADictionaryTheScriptsBuiltIsClean) {
  if (!HaveScripts()) GTEST_SKIP() << "cmigemo-common's scripts or perl are not installed";
  const std::filesystem::path file = kSkk / "SKK-JISYO.M";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "skkdic is not installed";
  TempFolder folder;
  const std::string dictionary = (folder / "migemo-dict").string();
  WriteBytes(dictionary, Output(Perl("skk2migemo.pl") + " < " + file.string() + " | " +
                                Perl("optimize-dict.pl")));
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunDictTool({"check", dictionary}, in, out, err), 0) << out.str();
}

}  // namespace
}  // namespace yomiku::cli
