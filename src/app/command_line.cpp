/*
 * Turns the raw argument bytes into one CommandLine for start-up to act on. The bytes are decoded
 * to QString so that QCommandLineParser can read them, and the outcome is then picked in a fixed
 * order: help, version, a parse error, a wrong file argument, a file. Messages come back in output
 * and nothing is printed here. A file name is traced back from the parser's text to the bytes it
 * came from, then made absolute.
 */
#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"

namespace yomiku::app {

using namespace yomiku::literals;
using yomiku::platform::ToQString;

namespace {

QString decoded(const std::string& argument) {
  return QString::fromLocal8Bit(argument.data(), static_cast<qsizetype>(argument.size()));
}

// The argument whose decoding the parser handed back. Decoding may merge
// different bytes into U+FFFD, so the path is taken from the bytes.
std::filesystem::path rawArgument(const std::vector<std::string>& arguments,
                                  const QString& parsed) {
  // Index 0, the program's name, is never compared: with three arguments i is 3, then 2, looking
  // at arguments[2] and arguments[1]. When two arguments decode alike, the later one wins.
  for (std::size_t i = arguments.size(); i > 1; --i) {
    if (decoded(arguments[i - 1]) == parsed) return arguments[i - 1];
  }
  // No argument decodes to this text, so the path is encoded from the text itself.
  const QByteArray local = parsed.toLocal8Bit();
  return std::string(local.constData(), static_cast<std::size_t>(local.size()));
}

std::filesystem::path absoluteOrAsGiven(const std::filesystem::path& path) {
  // With an error code, a failure to resolve the path does not throw; the path then stays as it
  // was given.
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full;
}

QString programName(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return QStringLiteral("yomiku");
  return decoded(std::filesystem::path(arguments.front()).filename().native());
}

// Qt's help names the program by the full path it was started with; the
// usage line shows the name one types.
QString helpText(const QCommandLineParser& parser, const QString& name) {
  QString text = parser.helpText();
  const QString started = QCoreApplication::instance() != nullptr
                              ? QCoreApplication::arguments().value(0)
                              : QStringLiteral("<executable_name>");
  const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
  // An empty name would be found at position 0 and put the program's name in front of the text, so
  // it counts as not found. The replacement is limited to the first line.
  const qsizetype at = started.isEmpty() ? -1 : text.indexOf(started);
  if (at >= 0 && (lineEnd < 0 || at < lineEnd)) text.replace(at, started.size(), name);
  return text;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& argument : arguments) list.append(decoded(argument));
  // The parser takes the first element as the program's name, so the list must not be empty.
  if (list.isEmpty()) list.append(QStringLiteral("yomiku"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      ToQString(u8"Migemo の辞書ファイル (migemo-dict) の読みと単語を編集します。"_sjis));
  // Our own help option: Qt's adds --help-all, which would list options of the
  // window system that are not read where --help is answered.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                ToQString(u8"この説明を表示して終わります。"_sjis));
  parser.addOption(help);
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(ToQString(u8"ファイル"_sjis),
                               ToQString(u8"起動後に読み込む辞書ファイル"_sjis),
                               ToQString(u8"[ファイル]"_sjis));
  // Unlike process(), parse() neither prints nor exits. Its result is looked at only after help
  // and version, so "--help --bogus" still shows the help.
  const bool parsed = parser.parse(list);

  CommandLine result;
  if (parser.isSet(help)) {
    result.action = CommandLine::Action::ShowHelp;
    result.output = helpText(parser, programName(arguments));
    return result;
  }
  if (parser.isSet(version)) {
    result.action = CommandLine::Action::ShowVersion;
    result.output = QStringLiteral("yomiku " YOMIKU_VERSION "\n");
    return result;
  }
  const QString tryHelp =
      ToQString(u8"使い方は %1 --help で表示されます。\n"_sjis).arg(programName(arguments));
  const QStringList files = parser.positionalArguments();
  if (!parsed) {
    result.action = CommandLine::Action::Fail;
    result.output = parser.errorText() + QLatin1Char('\n') + tryHelp;
  } else if (files.size() > 1) {
    result.action = CommandLine::Action::Fail;
    result.output = ToQString(u8"開ける辞書ファイルは一つだけです。\n"_sjis) + tryHelp;
  } else if (files.size() == 1 && files.constFirst().isEmpty()) {
    result.action = CommandLine::Action::Fail;
    result.output = ToQString(u8"辞書ファイルの名前が空です。\n"_sjis) + tryHelp;
  } else if (files.size() == 1) {
    // Without a file argument no branch is taken: action stays Run and file stays empty.
    result.file = absoluteOrAsGiven(rawArgument(arguments, files.constFirst()));
  }
  return result;
}

}  // namespace yomiku::app
