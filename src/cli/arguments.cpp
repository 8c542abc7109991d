/*
 * Sorts a subcommand's arguments into files and options in one pass, then checks the file count
 * once all are collected. Whatever cannot be accepted leaves as a UsageError, so a returned
 * Arguments has passed every check here.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <string_view>

#include "jconvert/sjis_literal.h"
#include "platform/errors.h"

namespace yomiku::cli {

using namespace yomiku::literals;

namespace {

[[noreturn]] void refuse(std::string_view pattern, std::string_view arg) {
  throw UsageError(platform::FormatMessage(pattern, arg));
}

// Never returns 0, which stands for the file's own code.
std::int32_t codeNamed(std::string_view name) {
  if (name == "sjis") return 1;
  if (name == "euc") return 2;
  if (name == "jis") return 3;
  if (name == "utf-8") return 4;
  refuse(u8"文字コード %s は知らない (sjis, euc, jis, utf-8 のどれか)"_sjis, name);
}

std::int32_t lineBreakNamed(std::string_view name) {
  if (name == "crlf") return 1;
  if (name == "lf") return 2;
  if (name == "cr") return 3;
  refuse(u8"改行 %s は知らない (lf, crlf, cr のどれか)"_sjis, name);
}

}  // namespace

Arguments ParseArguments(const std::vector<std::string>& args, bool writes, std::size_t minFiles,
                         std::size_t maxFiles) {
  Arguments parsed;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // Where writes is false, these three fall through to the unknown-option branch below.
    const bool valueOption = arg == "-o" || arg == "--code" || arg == "--eol";
    if (valueOption && writes) {
      if (k + 1 >= args.size()) refuse(u8"%s の後に値がない"_sjis, arg);
      // The value is taken whatever it looks like, so "-o -" sets output to "-". A repeated option
      // keeps its last value.
      const std::string& value = args[++k];
      if (arg == "-o") {
        parsed.output = value;
      } else if (arg == "--code") {
        parsed.charIndex = codeNamed(value);
      } else {
        parsed.returnIndex = lineBreakNamed(value);
      }
    } else if (arg.size() > 1 && arg.front() == '-') {
      refuse(u8"オプション %s は知らない"_sjis, arg);
    } else {
      // A lone "-" lands here because an option needs at least two characters.
      parsed.files.push_back(arg);
    }
  }
  if (parsed.files.size() < minFiles || (maxFiles != 0 && parsed.files.size() > maxFiles)) {
    throw UsageError(std::string(u8"ファイルの数が合わない"_sjis));
  }
  if (std::count(parsed.files.begin(), parsed.files.end(), "-") > 1) {
    throw UsageError(std::string(u8"標準入力 (-) は一度しか読めない"_sjis));
  }
  return parsed;
}

}  // namespace yomiku::cli
