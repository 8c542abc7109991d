#include "dictionary/skk_import.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "dictionary/entry_list_builder.h"
#include "dictionary/line_end.h"
#include "dictionary/on_threads.h"
#include "jconvert/jconvert.h"

namespace yomiku::dictionary {

namespace {

// The start of the last character of text (not empty), read as Shift_JIS from
// its start: a final byte may be the second of a pair, and 0x61-0x7A ("a"-"z")
// is a valid second byte.
std::size_t lastCharStart(std::string_view text) {
  std::size_t i = 0;
  while (true) {
    const std::size_t length =
        jconvert::IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2
                                                                                             : 1;
    if (i + length >= text.size()) return i;
    i += length;
  }
}

// SKK-JISYO.L opens with some 2,000 bytes of comments.
constexpr std::size_t kLookAhead = 64 * 1024;

bool isSpecialEdge(char c) {
  return c == '<' || c == '>' || c == '?';
}

// Lowers A-Z of key[0, size); the second byte of a pair stays.
void lowerKey(char* key, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(key[i]);
    if (jconvert::IsSjisLeadByte(b) && i + 1 < size) {
      ++i;
    } else if (b >= 'A' && b <= 'Z') {
      key[i] = static_cast<char>(b + ('a' - 'A'));
    }
  }
}

bool isLisp(std::string_view candidate) {
  if (candidate.size() < 3 || candidate.front() != '(' || candidate.back() != ')') return false;
  const char c = candidate[1];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

namespace {

// The first c in text from from on, or npos. SKK's fields are a few bytes
// long, where a loop beats a call of memchr.
std::size_t findByte(std::string_view text, char c, std::size_t from = 0) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == c) return i;
  }
  return std::string_view::npos;
}

// Words of a line kept for the check that none comes twice: SKK's lines
// mostly have a few, where comparing with each beats any index; a line with
// more leaves the check to whoever joins it.
constexpr std::size_t kFewWords = 8;

// Writes an entry line front to back at out, which may lie at or before the
// SKK line it is made of (see WriteSkkEntry).
class EntryWriter {
 public:
  explicit EntryWriter(char* out) : out_(out), at_(out) {}

  // capitals: whether the key may hold A-Z (a byte of one, perhaps the second
  // of a pair).
  void reading(std::string_view key, bool capitals) {
    std::memmove(at_, key.data(), key.size());
    if (capitals) lowerKey(at_, key.size());
    at_ += key.size();
    readingSize_ = key.size();
  }

  // The pieces of candidate between its TABs, each a word: a TAB would end
  // the word in the entry line, as the scripts' line has it.
  void pieces(std::string_view candidate) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= candidate.size(); ++i) {
      if (i < candidate.size() && candidate[i] != '\t') continue;
      if (i > start) word(candidate.substr(start, i - start));
      start = i + 1;
    }
  }

  // A word after a TAB.
  void word(std::string_view piece) {
    *at_++ = '\t';
    std::memmove(at_, piece.data(), piece.size());
    const std::string_view written(at_, piece.size());
    at_ += piece.size();
    if (words_ < kFewWords) {
      for (std::size_t k = 0; k < words_ && !repeats_; ++k) {
        repeats_ = std::string_view(fewStarts_[k], fewSizes_[k]) == written;
      }
      fewStarts_[words_] = written.data();
      fewSizes_[words_] = written.size();
    } else {
      repeats_ = true;  // not known
    }
    ++words_;
  }

  SkkEntryShape shape() const {
    if (words_ == 0) return {};
    return {static_cast<std::size_t>(at_ - out_), readingSize_, !repeats_};
  }

 private:
  char* const out_;
  char* at_;
  std::size_t readingSize_ = 0;
  std::size_t words_ = 0;
  bool repeats_ = false;
  // The first words, left unset until written: a line costs no clearing of
  // them.
  const char* fewStarts_[kFewWords];
  std::size_t fewSizes_[kFewWords];
};

}  // namespace

SkkEntryShape WriteSkkEntry(std::string_view line, char* out) {
  if (line.empty() || line.front() == ';') return {};
  // The key, and what the rules ask of it, in one walk.
  std::size_t space = 0;
  bool tab = false;
  bool numberKey = false;
  bool capitals = false;
  bool ascii = true;
  while (space < line.size() && line[space] != ' ') {
    const char c = line[space];
    tab = tab || c == '\t';
    numberKey = numberKey || c == '#';
    capitals = capitals || (c >= 'A' && c <= 'Z');
    ascii = ascii && c >= ' ' && c <= '~';
    ++space;
  }
  if (space == 0 || space == line.size()) return {};
  std::string_view key = line.substr(0, space);
  // A TAB would end the reading inside the key.
  if (tab) return {};
  if (isSpecialEdge(key.front()) || isSpecialEdge(key.back())) return {};
  if (key.back() >= 'a' && key.back() <= 'z' && !ascii && lastCharStart(key) + 1 == key.size()) {
    key.remove_suffix(1);
  }
  if (key.empty()) return {};
  std::string_view value = line.substr(space);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);

  if (value.starts_with('/')) value.remove_prefix(1);
  if (value.ends_with('/')) value.remove_suffix(1);
  // The key goes over itself, the TAB before a word where the space or "/"
  // before it was, and the word no later than itself: every byte is read
  // before the entry reaches it.
  EntryWriter entry(out);
  entry.reading(key, capitals);
  while (!value.empty()) {
    // The candidate up to its annotation, and what the rules ask of it, in
    // one walk.
    std::size_t end = 0;
    bool tabs = false;
    bool number = false;
    for (; end < value.size() && value[end] != '/' && value[end] != ';'; ++end) {
      tabs = tabs || value[end] == '\t';
      number = number || value[end] == '#';
    }
    const std::string_view candidate = value.substr(0, end);
    const std::size_t slash =
        end < value.size() && value[end] == ';' ? findByte(value, '/', end) : end;
    value.remove_prefix(slash < value.size() ? slash + 1 : value.size());
    if (candidate.empty() || isLisp(candidate)) continue;
    if (numberKey && number) continue;
    if (tabs) {
      entry.pieces(candidate);
    } else {
      entry.word(candidate);
    }
  }
  return entry.shape();
}

std::optional<std::string> SkkLineToEntry(std::string_view line) {
  std::string entry(line);
  const SkkEntryShape shape = WriteSkkEntry(entry, entry.data());
  if (shape.size == 0) return std::nullopt;
  entry.resize(shape.size);
  return entry;
}

namespace {

// The entry lines of share, a part of an SKK text that starts at a line
// start, with their places in share.
TextLines EntryTextOf(std::string_view share) {
  TextLines entries;
  // The entry lines are written over a copy of the share's lines, which
  // none of them outgrows.
  entries.text.assign(share);
  entries.lines.reserve(static_cast<std::size_t>(std::count(share.begin(), share.end(), '\n')) + 1);
  char* const text = entries.text.data();
  std::size_t end = 0;
  ForEachLine(entries.text, [&](std::string_view line) {
    const SkkEntryShape shape = WriteSkkEntry(line, text + end);
    if (shape.size == 0) return;
    entries.lines.push_back({static_cast<std::uint32_t>(end),
                             static_cast<std::uint32_t>(shape.size),
                             static_cast<std::uint32_t>(shape.readingSize)});
    end += shape.size;
  });
  entries.text.resize(end);
  return entries;
}

// Bytes of SKK text each thread takes at least: below that, a thread costs
// more than it saves.
constexpr std::size_t kBytesPerThread = 512 * 1024;

}  // namespace

std::vector<TextLines> SkkTextToEntryText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  // The places are 32-bit, as an entry list's are.
  if (text.size() > EntryList::kMaxBytes) throw std::length_error("entry list too large");
  // Each thread reads a share of the lines; a share ends after an LF, so
  // that no CR LF is cut in two.
  const unsigned threads = WorkThreads(text.size(), kBytesPerThread);
  std::vector<std::size_t> starts(threads + 1, text.size());
  starts[0] = 0;
  for (unsigned t = 1; t < threads; ++t) {
    const std::size_t lf = text.find('\n', std::max(starts[t - 1], text.size() * t / threads));
    starts[t] = lf == std::string_view::npos ? text.size() : lf + 1;
  }
  std::vector<TextLines> shares(threads);
  OnThreads(threads, [&](unsigned t) {
    shares[t] = EntryTextOf(text.substr(starts[t], starts[t + 1] - starts[t]));
  });
  return shares;
}

EntryList SkkTextToEntries(std::string_view text) {
  const std::vector<TextLines> shares = SkkTextToEntryText(text);
  std::size_t bytes = 0;
  for (const TextLines& share : shares) bytes += share.text.size() + share.lines.size();
  EntryListBuilder list(bytes);
  for (const TextLines& share : shares) {
    for (const TextLine& line : share.lines) {
      list.add(std::string_view(share.text).substr(line.offset, line.size));
    }
  }
  return list.finish();
}

bool LooksLikeSkk(std::string_view text) {
  // SKK's files open with comments, the okuri-ari line among them, so the
  // first entry decides: a large migemo-dict is not read to its end.
  bool skk = false;
  bool decided = false;
  ForEachLine(text.substr(0, std::min(text.size(), kLookAhead)), [&](std::string_view line) {
    if (decided) return;
    if (line.starts_with(";; okuri-ari entries.")) {
      skk = decided = true;
    } else if (!line.empty() && line.front() != ';') {
      const std::size_t space = line.find(" /");
      skk = space != std::string_view::npos && space > 0 &&
            line.find('\t') == std::string_view::npos && line.ends_with('/');
      decided = true;
    }
  });
  return skk;
}

}  // namespace yomiku::dictionary
