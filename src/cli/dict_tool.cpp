#include "cli/dict_tool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <istream>
#include <iterator>
#include <mutex>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cli/arguments.h"
#include "dictionary/cmigemo_check.h"
#include "dictionary/file_format.h"
#include "dictionary/load_dictionary.h"
#include "dictionary/loadable_text.h"
#include "dictionary/merge_entries.h"
#include "dictionary/on_threads.h"
#include "dictionary/read_entries.h"
#include "dictionary/save_order.h"
#include "dictionary/string_list_lb.h"
#include "dictionary/table_transfer.h"
#include "dictionary/unicode_text.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/byte_sink.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/safe_file_writer.h"
#include "platform/sjis_text.h"

namespace yomiku::cli {

using namespace yomiku::literals;
namespace dict = yomiku::dictionary;

namespace {

struct Io {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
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

platform::TextBuffer readFile(const std::string& name, Io& io) {
  if (name != "-") return platform::ReadWholeFile(name);
  std::string bytes{std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>()};
  if (io.in.bad()) throw platform::EReadError(std::string(u8"標準入力を読めません"_sjis));
  return bytes;
}

// What a load throws that names no file, told with the file's name.
template <typename Load>
auto loadNamed(const std::string& name, Load&& load) {
  const std::string shown =
      name == "-" ? std::string(u8"標準入力"_sjis) : platform::PathForMessage(name);
  try {
    return load();
  } catch (const dict::CharTableFull& full) {
    throw platform::EConvertError(dict::CharTableFullMessage(full, shown));
  } catch (const std::length_error&) {
    throw platform::EConvertError(
        platform::FormatMessage(u8"ファイル %s は大きすぎて読み込めません"_sjis, shown));
  }
}

// A dictionary's bytes. A load stops at a NUL, which the window asks about;
// here the rest of the file would silently go missing from the output.
platform::TextBuffer readDictionary(const std::string& name, Io& io) {
  platform::TextBuffer bytes = readFile(name, io);
  if (const dict::LoadableText text = dict::FindLoadableText(bytes);
      text.refusal == dict::LoadableText::Refusal::None && text.notLoaded > 0) {
    std::string message =
        name == "-" ? std::string(u8"標準入力"_sjis) : platform::PathForMessage(name);
    message += ": ";
    message += dict::NotLoadedMessage(text);
    throw platform::EConvertError(message);
  }
  return bytes;
}

// Bytes that are not valid in the file's code are no error: the editor
// loads such a file too, with another character in their place. The output
// no longer has them, so each such line is told on standard error, as
// `check` names it, and the command goes on.
void warnReplaced(const std::string& name, const std::vector<dict::LoadedFileProblem>& lost,
                  Io& io) {
  for (const dict::LoadedFileProblem& problem : lost) {
    if (problem.problem != dict::Problem::InvalidBytes) continue;
    const std::string line = platform::FormatMessage(
        u8"%sとして正しくないバイト: 別の文字に置き換えたので、出力にそのバイトはない"_sjis,
        problem.detail);
    io.err << "yomiku-dict: " << name << ':' << problem.line << ": " << platform::SjisToUtf8(line)
           << '\n';
  }
}

dict::ReadEntries readEntries(const std::string& name, Io& io) {
  dict::ReadEntries read =
      loadNamed(name, [&] { return dict::ReadEntriesOf(readDictionary(name, io)); });
  warnReplaced(name, read.lost, io);
  return read;
}

// What a piece of the output comes to, kept at its own size: one text that
// grew would copy itself and for a moment hold twice the output.
class PieceSink : public platform::ByteSink {
 public:
  std::size_t write(std::string_view bytes) override {
    bytes_ += bytes;
    return bytes.size();
  }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Bytes of the list's lines in each piece standard output is converted in.
// The stream writer composes the whole text and converts it at once, which
// holds two copies of the output (the second reserved at twice the size)
// beside the list; a piece at a time, the output costs the pieces held. Every
// code converts a line on its own (JIS is back in one-byte mode at each line
// end), so pieces of whole lines convert as the whole text does; only the
// first piece gets the byte-order mark.
constexpr std::size_t kPieceBytes = 256 * 1024;
constexpr unsigned kMostThreads = 4;
// Threads that convert an output written as it is converted, and check it
// beforehand: on a machine busy with other work, more than four cost more
// time than they save (measured at 8, 4 and 2 converters); then the bytes of
// Shift_JIS text in each piece of that output, and lines of an input in each
// piece of the check.
constexpr unsigned kMostStreamThreads = 4;
constexpr std::size_t kStreamPieceBytes = 32 * 1024;
constexpr std::int32_t kCheckPieceLines = 4096;

// The output's bytes in pieces, converted on several threads. All of it is
// converted before a byte is written: a character the output's code cannot
// hold, found in a later piece, must leave standard output without a byte of
// it, as it leaves a file untouched. Of several such pieces the first in the
// file tells, as the whole text would.
std::vector<std::string> convertPieces(const dict::TStringListLB& lines,
                                       const dict::FileFormat& format,
                                       const dict::CharTable& table) {
  const std::int32_t n = lines.count();
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;  // first, last of each piece
  std::size_t total = 0;
  for (std::int32_t i = 0; i < n;) {
    const std::int32_t first = i;
    for (std::size_t bytes = 0; i < n && (bytes < kPieceBytes || i == first); ++i) {
      bytes += lines.line(i).size() + 2;
      total += lines.line(i).size() + 2;
    }
    ranges.emplace_back(first, i);
  }
  // An empty list writes what the writer writes for it: a UTF-8 mark alone,
  // or nothing.
  if (ranges.empty()) ranges.emplace_back(0, 0);
  std::vector<std::string> pieces(ranges.size());
  std::vector<std::exception_ptr> failures(ranges.size());
  // Each piece in flight holds its text and what it converts to, twice
  // over: a few threads gain most of the time.
  const unsigned threads = std::min<unsigned>(
      {dict::WorkThreads(total, kPieceBytes), kMostThreads, static_cast<unsigned>(ranges.size())});
  dict::OnThreads(threads, [&](unsigned t) {
    for (std::size_t k = t; k < ranges.size(); k += threads) {
      try {
        std::vector<std::string_view> views;
        views.reserve(static_cast<std::size_t>(ranges[k].second - ranges[k].first));
        for (std::int32_t i = ranges[k].first; i < ranges[k].second; ++i) {
          views.push_back(lines.line(i));
        }
        dict::FileFormat piece = format;
        piece.bom = format.bom && k == 0;
        PieceSink sink;
        dict::TStringListLB::Borrowing(std::move(views)).SaveToStreamLB(sink, piece, table);
        pieces[k] = std::move(sink.bytes());
      } catch (...) {
        failures[k] = std::current_exception();
      }
    }
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return pieces;
}

std::string_view LineBreakOf(const dict::FileFormat& format) {
  return format.returnCode == jconvert::rcCr   ? std::string_view("\r")
         : format.returnCode == jconvert::rcLf ? std::string_view("\n")
                                               : std::string_view("\r\n");
}

// Puts piece k of an output's Shift_JIS text, lines each with its line
// break, into text (which comes empty).
using Compose = std::function<void(std::size_t k, std::string& text)>;

// Whether every one of n pieces converts to format's code: the check made
// before anything is written, so that the output can go out piece by piece
// and still write nothing when a character cannot be held. It walks the
// characters without writing them, on several threads.
bool allHeld(std::size_t n, const Compose& compose, const dict::FileFormat& format,
             const dict::CharTable& table) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> held{true};
  const unsigned threads = std::min<unsigned>(dict::WorkThreads(n, 2), kMostStreamThreads);
  std::vector<std::exception_ptr> failures(threads);
  dict::OnThreads(threads, [&](unsigned t) {
    try {
      std::string text;
      for (std::size_t k = next++; k < n && held; k = next++) {
        text.clear();
        compose(k, text);
        if (dict::FirstUnheld(text, format, table) != dict::kNoPosition) held = false;
      }
    } catch (...) {
      failures[t] = std::current_exception();
    }
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return held;
}

// The n pieces composed and converted on several threads and written to sink
// in order as soon as each is ready; at most a few pieces wait, so the
// output is never held whole. The caller has made sure every piece converts
// (allHeld); only the first piece gets the byte-order mark.
void writeInOrder(std::size_t n, const Compose& compose, const dict::FileFormat& format,
                  const dict::CharTable& table, platform::ByteSink& sink) {
  const auto convert = [&](std::size_t k, std::string& text) {
    text.clear();
    compose(k, text);
    dict::FileFormat piece = format;
    piece.bom = format.bom && k == 0;
    dict::EncodedText encoded = dict::EncodeFileText(std::move(text), piece, table);
    if (encoded.unheldAt != dict::kNoPosition) {
      // Not reached: allHeld found every character.
      throw platform::EConvertError(std::string(u8"書き出せない文字があります"_sjis));
    }
    return std::move(encoded.bytes);
  };
  const auto write = [&](const std::string& bytes) {
    if (!bytes.empty() && sink.write(bytes) != bytes.size()) {
      throw platform::EWriteError(std::string(u8"ストリームへの書き込みエラー"_sjis));
    }
  };
  const unsigned converters = std::min<unsigned>(dict::WorkThreads(n, 2), kMostStreamThreads);
  if (converters < 2) {
    std::string text;
    for (std::size_t k = 0; k < n; ++k) write(convert(k, text));
    return;
  }
  struct Slot {
    std::string bytes;
    std::exception_ptr failure;
    bool ready = false;
  };
  std::vector<Slot> slots(n);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t taken = 0;    // pieces a converter has begun
  std::size_t written = 0;  // pieces written
  bool stop = false;        // the writer gave up
  const std::size_t waiting = static_cast<std::size_t>(converters) + 2;
  const auto converter = [&] {
    std::string text;
    while (true) {
      std::size_t k = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || taken >= n || taken < written + waiting; });
        if (stop || taken >= n) return;
        k = taken++;
      }
      Slot done;
      try {
        done.bytes = convert(k, text);
      } catch (...) {
        done.failure = std::current_exception();
      }
      done.ready = true;
      {
        const std::lock_guard lock(mutex);
        slots[k] = std::move(done);
      }
      changed.notify_all();
    }
  };
  // Threads of their own, not the shared ones of OnThreads: the writer waits
  // for the converters and they for it, which shares of one job may not.
  std::vector<std::thread> threads;
  threads.reserve(converters);
  for (unsigned t = 0; t < converters; ++t) {
    try {
      threads.emplace_back(converter);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (threads.empty()) {
    std::string text;
    for (std::size_t k = 0; k < n; ++k) write(convert(k, text));
    return;
  }
  // This thread writes, in file order.
  std::exception_ptr failure;
  try {
    for (std::size_t k = 0; k < n; ++k) {
      std::string bytes;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return slots[k].ready; });
        if (slots[k].failure) std::rethrow_exception(slots[k].failure);
        bytes = std::move(slots[k].bytes);
      }
      write(bytes);
      {
        const std::lock_guard lock(mutex);
        written = k + 1;
      }
      changed.notify_all();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex);
    stop = true;
  }
  changed.notify_all();
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

// Pieces that every convert, to standard output or, through the safe writer,
// to the file.
void writeStreamed(std::size_t n, const Compose& compose, const Arguments& args,
                   const dict::FileFormat& format, const dict::CharTable& table, Io& io) {
  if (!args.output || *args.output == "-") {
    StreamSink sink(io.out);
    writeInOrder(n, compose, format, table, sink);
    return;
  }
  platform::SafeFileWriter file(*args.output);
  writeInOrder(n, compose, format, table, file);
  file.commit();
}

// The lines in save order, to standard output or the file.
void writeLines(const dict::TStringListLB& lines, const Arguments& args,
                const dict::FileFormat& file, const dict::CharTable& table, Io& io) {
  const dict::FileFormat format = dict::SaveFormat(file, args.charIndex, args.returnIndex);
  const std::string_view lineBreak = LineBreakOf(format);
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;  // first, last of each piece
  for (std::int32_t i = 0, n = lines.count(); i < n;) {
    const std::int32_t first = i;
    for (std::size_t bytes = 0; i < n && (bytes < kStreamPieceBytes || i == first); ++i) {
      bytes += lines.line(i).size() + lineBreak.size();
    }
    ranges.emplace_back(first, i);
  }
  // An empty list writes what the writer writes for it: a UTF-8 mark alone,
  // or nothing.
  if (ranges.empty()) ranges.emplace_back(0, 0);
  const Compose compose = [&](std::size_t k, std::string& text) {
    for (std::int32_t i = ranges[k].first; i < ranges[k].second; ++i) {
      text += lines.line(i);
      text += lineBreak;
    }
  };
  if (allHeld(ranges.size(), compose, format, table)) {
    writeStreamed(ranges.size(), compose, args, format, table, io);
    return;
  }
  // A character the code cannot hold: the whole output converted first, so
  // that the message names the first such character in the file, as a save
  // does, and nothing is written.
  if (!args.output || *args.output == "-") {
    std::vector<std::string> pieces = convertPieces(lines, format, table);
    StreamSink sink(io.out);
    for (std::string& piece : pieces) {
      if (!piece.empty() && sink.write(piece) != piece.size()) {
        throw platform::EWriteError(std::string(u8"ストリームへの書き込みエラー"_sjis));
      }
      std::string().swap(piece);
    }
  } else {
    lines.SaveToFileLB(*args.output, format, table);
  }
}

// Whether every line of the lists converts to format's code.
bool listsHeld(const std::vector<const dict::EntryList*>& lists, const dict::FileFormat& format,
               const dict::CharTable& table) {
  struct Lines {
    const dict::EntryList* list;
    std::int32_t first, last;
  };
  std::vector<Lines> pieces;
  for (const dict::EntryList* list : lists) {
    for (std::int32_t i = 0; i < list->count(); i += kCheckPieceLines) {
      pieces.push_back({list, i, std::min(list->count(), i + kCheckPieceLines)});
    }
  }
  return allHeld(
      pieces.size(),
      [&](std::size_t k, std::string& text) {
        for (std::int32_t i = pieces[k].first; i < pieces[k].last; ++i) {
          text += pieces[k].list->line(i);
          text += '\n';
        }
      },
      format, table);
}

// The parts' lines, written as they are made.
void writeParts(const dict::MergeParts& parts, const Arguments& args,
                const dict::FileFormat& format, const dict::CharTable& table, Io& io) {
  const std::string_view lineBreak = LineBreakOf(format);
  // No line at all still writes what an empty list writes.
  writeStreamed(
      std::max<std::size_t>(parts.count(), 1),
      [&](std::size_t k, std::string& text) {
        if (k < parts.count()) parts.compose(k, lineBreak, text);
      },
      args, format, table, io);
}

// The list is the editor's: a reading-only line gets its TAB, as on save.
// Its lines are taken in save order straight from it, by their indices,
// which cost a quarter of their views.
void writeDictionary(dict::EntryList& list, const Arguments& args, const dict::FileFormat& file,
                     const dict::CharTable& table, Io& io) {
  const dict::FileFormat format = dict::SaveFormat(file, args.charIndex, args.returnIndex);
  if (!listsHeld({&list}, format, table)) {
    writeLines(dict::BuildSaveList(list, [](std::string_view) {}), args, file, table, io);
    return;
  }
  const std::vector<std::uint32_t> order = dict::SaveOrderOf(list, [](std::string_view) {});
  const std::string_view lineBreak = LineBreakOf(format);
  const auto line = [&](std::size_t k) { return list.line(static_cast<std::int32_t>(order[k])); };
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // first, last of each piece
  for (std::size_t k = 0; k < order.size();) {
    const std::size_t first = k;
    for (std::size_t bytes = 0; k < order.size() && (bytes < kStreamPieceBytes || k == first);
         ++k) {
      bytes += line(k).size() + lineBreak.size();
    }
    ranges.emplace_back(first, k);
  }
  // An empty list writes what the writer writes for it: a UTF-8 mark alone,
  // or nothing.
  if (ranges.empty()) ranges.emplace_back(0, 0);
  writeStreamed(
      ranges.size(),
      [&](std::size_t piece, std::string& text) {
        for (std::size_t k = ranges[piece].first; k < ranges[piece].second; ++k) {
          text += line(k);
          text += lineBreak;
        }
      },
      args, format, table, io);
}

// A merge written as it is made, a part at a time: neither the merged list
// nor its lines in save order are held. A merged line is made of its
// reading's lines' words, so the lists' own lines tell beforehand whether
// every character can be written.
void writeMerged(const dict::EntryList& base, const std::vector<const dict::EntryList*>& others,
                 const Arguments& args, const dict::FileFormat& file, const dict::CharTable& table,
                 Io& io) {
  const dict::FileFormat format = dict::SaveFormat(file, args.charIndex, args.returnIndex);
  std::vector<const dict::EntryList*> lists{&base};
  lists.insert(lists.end(), others.begin(), others.end());
  if (listsHeld(lists, format, table)) {
    writeParts(dict::MergeParts(base, others), args, format, table, io);
    return;
  }
  dict::MergedSaveLines merged = dict::MergeForSave(base, others);
  writeLines(dict::TStringListLB::Borrowing(std::move(merged.lines)), args, file, table, io);
}

int convert(const std::vector<std::string>& rest, Io& io) {
  const Arguments args = ParseArguments(rest, true, 1, 1);
  dict::LoadedDictionary loaded = loadNamed(args.files[0], [&] {
    return dict::LoadDictionary(readDictionary(args.files[0], io), nullptr, nullptr);
  });
  warnReplaced(args.files[0], loaded.lost, io);
  writeDictionary(loaded.entries, args, loaded.format, loaded.table, io);
  return 0;
}

int merge(const std::vector<std::string>& rest, Io& io) {
  const Arguments args = ParseArguments(rest, true, 2, 0);
  dict::ReadEntries base = readEntries(args.files[0], io);
  std::vector<dict::ReadEntries> others;
  std::vector<const dict::EntryList*> lists;
  others.reserve(args.files.size() - 1);
  for (std::size_t k = 1; k < args.files.size(); ++k) {
    dict::ReadEntries& other = others.emplace_back(readEntries(args.files[k], io));
    dict::MoveIntoTable(other.entries, other.table, base.table);
    lists.push_back(&other.entries);
  }
  writeMerged(base.entries, lists, args, base.format, base.table, io);
  return 0;
}

int diff(const std::vector<std::string>& rest, Io& io) {
  const Arguments args = ParseArguments(rest, true, 2, 2);
  dict::ReadEntries base = readEntries(args.files[0], io);
  dict::ReadEntries mine = readEntries(args.files[1], io);
  dict::MoveIntoTable(base.entries, base.table, mine.table);
  // The diff's lines are made of mine's: when all of mine can be written,
  // the diff goes out as it is made.
  const dict::FileFormat format = dict::SaveFormat(mine.format, args.charIndex, args.returnIndex);
  if (listsHeld({&mine.entries}, format, mine.table)) {
    writeParts(dict::MergeParts::Diff(base.entries, mine.entries), args, format, mine.table, io);
    return 0;
  }
  dict::EntryList lacking = dict::DiffEntries(base.entries, mine.entries);
  base.entries.clear();
  mine.entries.clear();
  writeDictionary(lacking, args, mine.format, mine.table, io);
  return 0;
}

// One SKK dictionary's lines, which lie in parts, to standard output or the
// file. A piece of the output takes lines of one part.
void writeSkkLines(const dict::SkkSaveLines& skk, const Arguments& args,
                   const dict::FileFormat& file, const dict::CharTable& table, Io& io) {
  const dict::FileFormat format = dict::SaveFormat(file, args.charIndex, args.returnIndex);
  const std::string_view lineBreak = LineBreakOf(format);
  struct Range {
    std::size_t part, first, last;
  };
  std::vector<Range> ranges;
  for (std::size_t p = 0; p < skk.parts.size(); ++p) {
    for (std::size_t i = 0; i < skk.counts[p];) {
      const std::size_t first = i;
      for (std::size_t bytes = 0; i < skk.counts[p] && (bytes < kStreamPieceBytes || i == first);
           ++i) {
        bytes += skk.line(p, i).size() + lineBreak.size();
      }
      ranges.push_back({p, first, i});
    }
  }
  // An empty list writes what the writer writes for it: a UTF-8 mark alone,
  // or nothing.
  if (ranges.empty()) ranges.push_back({0, 0, 0});
  const Compose compose = [&](std::size_t k, std::string& text) {
    for (std::size_t i = ranges[k].first; i < ranges[k].last; ++i) {
      text += skk.line(ranges[k].part, i);
      text += lineBreak;
    }
  };
  if (allHeld(ranges.size(), compose, format, table)) {
    writeStreamed(ranges.size(), compose, args, format, table, io);
    return;
  }
  // A character the code cannot hold: told as for any list of lines.
  writeLines(dict::TStringListLB::Borrowing(skk.lines()), args, file, table, io);
}

int fromSkk(const std::vector<std::string>& rest, Io& io) {
  const Arguments args = ParseArguments(rest, true, 1, 0);
  if (args.files.size() == 1) {
    // One dictionary is sorted straight into the save's order.
    const std::string& name = args.files.front();
    dict::ReadSkkLines skk =
        loadNamed(name, [&] { return dict::ReadSkkSaveLines(readDictionary(name, io)); });
    writeSkkLines(skk.lines, args, skk.format, skk.table, io);
    return 0;
  }
  std::vector<dict::ReadEntries> sources;
  std::vector<const dict::EntryList*> later;
  sources.reserve(args.files.size());
  for (const std::string& name : args.files) {
    dict::ReadEntries& source = sources.emplace_back(
        loadNamed(name, [&] { return dict::ReadSkkEntries(readDictionary(name, io)); }));
    if (sources.size() == 1) continue;
    dict::MoveIntoTable(source.entries, source.table, sources.front().table);
    later.push_back(&source.entries);
  }
  // The first dictionary's words of a reading come first, as SKK has them.
  writeMerged(sources.front().entries, later, args, sources.front().format, sources.front().table,
              io);
  return 0;
}

int check(const std::vector<std::string>& rest, Io& io) {
  const Arguments args = ParseArguments(rest, false, 1, 0);
  // Every file is read before the first line goes out: a file that cannot be
  // read stops the command with nothing written.
  std::vector<platform::TextBuffer> files;
  files.reserve(args.files.size());
  for (const std::string& name : args.files) files.push_back(readFile(name, io));
  std::int64_t problems = 0;
  std::string report;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string& name = args.files[k];
    problems += dict::CheckDictionaryFile(files[k], [&](std::int64_t line, dict::Problem problem,
                                                        std::string_view detail,
                                                        const dict::CharTable& table) {
      report += name;
      report += ':';
      report += std::to_string(line);
      report += ": ";
      report +=
          dict::SjisToUtf8Text(dict::DescribeProblem(problem, detail), table, dict::Utf8For::Screen)
              .bytes;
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
         "C: sjis, euc, jis, utf-8; E: lf, crlf, cr; - reads standard input\n";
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
  Io io{in, out, err};
  std::string message;
  try {
    return dispatch(args, io);
  } catch (const UsageError& e) {
    message = platform::SjisToUtf8(e.what());
    message += " (yomiku-dict --help)";
  } catch (const platform::Error& e) {
    message = platform::SjisToUtf8(e.message());
  } catch (const std::bad_alloc&) {
    message = platform::SjisToUtf8(u8"メモリが足りません"_sjis);
  } catch (const std::exception& e) {
    message = e.what();
  }
  err << "yomiku-dict: " << message << '\n';
  return 2;
}

}  // namespace yomiku::cli
