#include "cli/dict_tool.h"

#include <istream>
#include <iterator>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "cli/arguments.h"
#include "dictionary/cmigemo_check.h"
#include "dictionary/load_dictionary.h"
#include "dictionary/merge_entries.h"
#include "dictionary/read_entries.h"
#include "dictionary/save_order.h"
#include "dictionary/skk_import.h"
#include "dictionary/string_list_lb.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/byte_sink.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"

namespace yomiku::cli {

using namespace yomiku::literals;
namespace dict = yomiku::dictionary;
namespace jc = yomiku::jconvert;

namespace {

struct Io {
  std::istream& in;
  std::ostream& out;
};

class StreamSink : public platform::ByteSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  std::size_t write(std::string_view bytes) override {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out_.flush();
    return out_ ? bytes.size() : 0;
  }

 private:
  std::ostream& out_;
};

std::string readFile(const std::string& name, Io& io) {
  if (name != "-") return platform::ReadWholeFile(name);
  std::string bytes{std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>()};
  if (io.in.bad()) throw platform::EReadError(std::string(u8"標準入力を読めません"_sjis));
  return bytes;
}

// The list is the editor's: a reading-only line gets its TAB, as on save.
void writeDictionary(dict::EntryList& list, const Arguments& args, std::int32_t charCode,
                     std::int32_t returnCode, Io& io) {
  const dict::TStringListLB lines = dict::BuildSaveList(list, [](std::string_view) {});
  const std::int32_t code = dict::CodeForSave(args.charCode.value_or(charCode));
  const std::int32_t lineBreak = args.returnCode.value_or(returnCode);
  if (!args.output || *args.output == "-") {
    StreamSink sink(io.out);
    lines.SaveToStreamLB(sink, code, lineBreak);
  } else {
    lines.SaveToFileLB(*args.output, code, lineBreak);
  }
}

int convert(const std::vector<std::string>& rest, Io& io) {
  const Arguments args = ParseArguments(rest, true, 1, 1);
  dict::LoadedDictionary loaded =
      dict::LoadDictionary(readFile(args.files[0], io), nullptr, nullptr);
  writeDictionary(loaded.entries, args, loaded.charCode, loaded.returnCode, io);
  return 0;
}

int merge(const std::vector<std::string>& rest, Io& io) {
  const Arguments args = ParseArguments(rest, true, 2, 0);
  dict::ReadEntries base = dict::ReadEntriesOf(readFile(args.files[0], io));
  std::vector<dict::ReadEntries> others;
  std::vector<const dict::EntryList*> lists;
  others.reserve(args.files.size() - 1);
  for (std::size_t k = 1; k < args.files.size(); ++k) {
    lists.push_back(&others.emplace_back(dict::ReadEntriesOf(readFile(args.files[k], io))).entries);
  }
  dict::MergeResult merged = dict::MergeEntries(base.entries, lists);
  writeDictionary(merged.entries, args, base.charCode, base.returnCode, io);
  return 0;
}

int diff(const std::vector<std::string>& rest, Io& io) {
  const Arguments args = ParseArguments(rest, true, 2, 2);
  const dict::ReadEntries base = dict::ReadEntriesOf(readFile(args.files[0], io));
  const dict::ReadEntries mine = dict::ReadEntriesOf(readFile(args.files[1], io));
  dict::EntryList lacking = dict::DiffEntries(base.entries, mine.entries);
  writeDictionary(lacking, args, mine.charCode, mine.returnCode, io);
  return 0;
}

int fromSkk(const std::vector<std::string>& rest, Io& io) {
  const Arguments args = ParseArguments(rest, true, 1, 0);
  std::vector<dict::EntryList> sources;
  std::vector<const dict::EntryList*> lists;
  std::int32_t charCode = 0;
  std::int32_t returnCode = 0;
  sources.reserve(args.files.size());
  for (const std::string& name : args.files) {
    std::string bytes = readFile(name, io);
    if (lists.empty()) {
      charCode = jc::DetectCharCode(bytes);
      returnCode = jc::DetectReturnCode(bytes);
    }
    const std::string text = jc::ConvertCharCodeOwned(std::move(bytes), jc::ccSjis);
    lists.push_back(&sources.emplace_back(dict::SkkTextToEntries(text)));
  }
  dict::MergeResult merged = dict::MergeEntries(dict::EntryList{}, lists);
  writeDictionary(merged.entries, args, charCode, returnCode, io);
  return 0;
}

int check(const std::vector<std::string>& rest, Io& io) {
  const Arguments args = ParseArguments(rest, false, 1, 0);
  // Every file is read before the first line goes out: a file that cannot be
  // read stops the command with nothing written.
  std::vector<std::string> files;
  files.reserve(args.files.size());
  for (const std::string& name : args.files) files.push_back(readFile(name, io));
  std::int64_t problems = 0;
  std::string report;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string& name = args.files[k];
    problems += dict::CheckDictionaryFile(
        files[k], [&](std::int64_t line, dict::Problem problem, std::string_view detail) {
          report += name;
          report += ':';
          report += std::to_string(line);
          report += ": ";
          report += platform::SjisToUtf8(dict::DescribeProblem(problem, detail));
          report += '\n';
        });
    // Written a file at a time: the report of a large file is large.
    io.out.write(report.data(), static_cast<std::streamsize>(report.size()));
    report.clear();
  }
  io.out.flush();
  return problems > 0 ? 1 : 0;
}

void usage(std::ostream& out) {
  out << "usage: yomiku-dict convert [--code C] [--eol E] IN [-o OUT]\n"
         "       yomiku-dict merge BASE OTHER... [--code C] [--eol E] [-o OUT]\n"
         "       yomiku-dict diff BASE MINE [--code C] [--eol E] [-o OUT]\n"
         "       yomiku-dict from-skk SKK-JISYO... [--code C] [--eol E] [-o OUT]\n"
         "       yomiku-dict check FILE...\n"
         "C: sjis, euc, jis; E: lf, crlf, cr; - reads standard input\n";
}

int dispatch(const std::vector<std::string>& args, Io& io) {
  if (args.empty())
    throw UsageError(
        std::string(u8"サブコマンドがない (convert, merge, diff, from-skk, check)"_sjis));
  const std::string& command = args.front();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "convert") return convert(rest, io);
  if (command == "merge") return merge(rest, io);
  if (command == "diff") return diff(rest, io);
  if (command == "from-skk") return fromSkk(rest, io);
  if (command == "check") return check(rest, io);
  if (command == "--help" || command == "-h") {
    usage(io.out);
    return 0;
  }
  throw UsageError(platform::FormatMessage(u8"サブコマンド %s は知らない"_sjis, command));
}

}  // namespace

int RunDictTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
  Io io{in, out};
  std::string message;
  try {
    return dispatch(args, io);
  } catch (const UsageError& e) {
    message = platform::SjisToUtf8(e.what());
    message += " (yomiku-dict --help)";
  } catch (const platform::Error& e) {
    message = platform::SjisToUtf8(e.message());
  } catch (const std::length_error&) {
    message = platform::SjisToUtf8(u8"ファイルが大きすぎて読み込めません"_sjis);
  } catch (const std::bad_alloc&) {
    message = platform::SjisToUtf8(u8"メモリが足りません"_sjis);
  } catch (const std::exception& e) {
    message = e.what();
  }
  err << "yomiku-dict: " << message << '\n';
  return 2;
}

}  // namespace yomiku::cli
