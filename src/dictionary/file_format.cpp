#include "dictionary/file_format.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/on_threads.h"
#include "dictionary/table_order.h"
#include "jconvert/sjis_literal.h"
#include "jconvert/unicode.h"
#include "jconvert/utf8_validation.h"
#include "jconvert/whole_text.h"
#include "platform/large_buffer.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;
namespace jc = yomiku::jconvert;

namespace {

constexpr std::size_t kBytesPerWholeThread = 256 * 1024;
constexpr std::size_t kBytesPerConvertThread = 256 * 1024;

// Where the shares of the text from `from` on begin: after the first LF from
// each thread's even share on; cuts[0] is from and the last the text's size.
std::vector<std::size_t> ShareCuts(std::string_view text, unsigned threads, std::size_t from = 0) {
  std::vector<std::size_t> cuts(threads + 1, text.size());
  cuts[0] = from;
  for (unsigned t = 1; t < threads; ++t) {
    const std::size_t even = from + (text.size() - from) / threads * t;
    const std::size_t lf = text.find('\n', std::max(cuts[t - 1], even));
    cuts[t] = lf == std::string_view::npos ? text.size() : lf + 1;
  }
  return cuts;
}

std::string_view Share(std::string_view text, const std::vector<std::size_t>& cuts, unsigned t) {
  return text.substr(cuts[t], cuts[t + 1] - cuts[t]);
}

// ReadsWhole without a SO (shift out) in the text, on shares of it, each on a
// core. A line break ends no character of either code, so in a whole text
// both readings stand between characters after every LF: shares that begin
// after one read alone as they read in the text.
bool ReadsWholeWithoutShiftOutOnCores(std::string_view text, std::int32_t code) {
  const auto holds = [code](std::string_view share) {
    return jc::ReadsWhole(share, code) && share.find('\x0E') == std::string_view::npos;
  };
  // Two shares for each thread, as the split cuts them.
  const unsigned shares = WorkShares(text.size(), kBytesPerWholeThread, 2);
  if (shares == 1) return holds(text);
  const std::vector<std::size_t> cuts = ShareCuts(text, shares);
  std::vector<unsigned char> whole(shares, 0);
  OnThreads(shares, [&](unsigned t) { whole[t] = holds(Share(text, cuts, t)) ? 1 : 0; });
  return std::find(whole.begin(), whole.end(), 0) == whole.end();
}

// Bytes that one thread scans for UTF-8 before the others are asked: most
// text that is not UTF-8 shows it within them.
constexpr std::size_t kUtf8Probe = 64 * 1024;
// Pieces of a UTF-8 text for each thread: the threads take them as they come
// free, so a thread that comes late or runs slow holds up less of the job.
constexpr unsigned kUtf8PiecesPerThread = 4;

// The pieces of a UTF-8 text, cut after line breaks, that the scan found
// well-formed, and the bytes each takes in Shift_JIS.
struct Utf8Pieces {
  std::vector<std::size_t> cuts;
  std::vector<std::size_t> sjisBytes;
};

constexpr bool IsJis(std::int32_t code) {
  return code == jc::ccJis || code == jc::ccJisOld;
}

// DetectFileCharCode with its UTF-8 scan on pieces of the text, each on a
// core: an LF ends every character of well-formed UTF-8 and stands in none,
// so the text is well-formed when each piece cut after one is. When it finds
// UTF-8 so, pieces holds them (else it is left empty). With jisUnscanned, a
// text whose first bytes are 7-bit JIS is taken for what DetectCharCode
// says without the scan, and jisUnscanned is set: the conversion reads every
// byte anyway and tells whether one is 0x80 or above, which a 7-bit text,
// holding no UTF-8 character nor mark, is DetectCharCode's without.
std::int32_t DetectFileCharCodeOnCores(std::string_view text, Utf8Pieces& pieces,
                                       bool* jisUnscanned) {
  const unsigned threads = WorkThreads(text.size(), kBytesPerWholeThread);
  if (threads == 1) return jc::DetectFileCharCode(text);
  const std::size_t probeEnd = text.find('\n', kUtf8Probe);
  if (probeEnd == std::string_view::npos) return jc::DetectFileCharCode(text);
  const std::string_view probe = text.substr(0, probeEnd + 1);
  const jc::Utf8Scan probed = jc::ScanUtf8(probe);
  if (!probed.valid) return jc::DetectCharCode(text);
  // DetectCharCode decides where it decides for the probe, or a little
  // before, so the whole text costs no more.
  if (jisUnscanned && !probed.multiByte && IsJis(jc::DetectCharCode(probe))) {
    if (const std::int32_t code = jc::DetectCharCode(text); IsJis(code)) {
      *jisUnscanned = true;
      return code;
    }
  }
  const unsigned count = threads * kUtf8PiecesPerThread;
  std::vector<std::size_t> cuts = ShareCuts(text, count);
  std::vector<jc::Utf8Scan> scans(count);
  std::vector<std::size_t> sjisBytes(count, 0);
  OnThreads(count, [&](unsigned t) {
    scans[t] = jc::ScanUtf8CountingSjis(Share(text, cuts, t), sjisBytes[t]);
  });
  jc::Utf8Scan scan;
  for (const jc::Utf8Scan& piece : scans) {
    scan.valid = scan.valid && piece.valid;
    scan.multiByte = scan.multiByte || piece.multiByte;
  }
  if (!jc::IsUtf8Text(text, scan)) return jc::DetectCharCode(text);
  pieces.cuts = std::move(cuts);
  pieces.sjisBytes = std::move(sjisBytes);
  return jc::ccUtf8;
}

// Whether test(share) holds for every share, each tested on a core; the last
// share is tested only when testLast.
template <typename Test>
bool AllSharesOnCores(std::string_view text, const std::vector<std::size_t>& cuts, bool testLast,
                      const Test& test) {
  const auto shares = static_cast<unsigned>(cuts.size() - 1);
  std::vector<unsigned char> holds(shares, 1);
  OnThreads(testLast ? shares : shares - 1,
            [&](unsigned t) { holds[t] = test(Share(text, cuts, t)) ? 1 : 0; });
  return std::find(holds.begin(), holds.end(), 0) == holds.end();
}

// Bytes of a share that JoinShares moves at a time: a piece may move as soon
// as the bytes where it goes have moved away, so the shares' moves overlap
// in time (the real UTF-8 file's 60 shares, each waiting for the move of one
// about 0.7 times as far in, had waited in a chain of eleven whole moves).
constexpr std::size_t kJoinPiece = 16 * 1024;

// Moves shares converted in their own bytes together: share t begins at
// cuts[t] and is lengths[t] bytes long now, never more than it was. The
// moves run on the cores in pieces, taken in the text's order: a piece moves
// once every piece whose bytes lie where it goes has moved, and those come
// before it (every piece moves towards the text's start, and the pieces after
// it lie after its bytes), so the piece a thread waits for has been taken by
// a thread that is moving it or waits for one before. On one thread, the
// real UTF-8 file's 3.5 MB of Shift_JIS took 0.3-0.5 ms.
void JoinShares(platform::TextBuffer& text, const std::vector<std::size_t>& cuts,
                const std::vector<std::size_t>& lengths) {
  struct Piece {
    std::size_t from, to, size;
  };
  std::vector<Piece> pieces;
  std::size_t at = 0;
  for (std::size_t t = 0; t < lengths.size(); ++t) {
    if (at != cuts[t]) {
      for (std::size_t done = 0; done < lengths[t]; done += kJoinPiece) {
        pieces.push_back({cuts[t] + done, at + done, std::min(kJoinPiece, lengths[t] - done)});
      }
    }
    at += lengths[t];
  }
  const std::size_t count = pieces.size();
  const auto moved = std::make_unique<std::atomic<bool>[]>(count);  // all false
  std::atomic<std::size_t> next{0};
  const unsigned threads = WorkThreads(at, kBytesPerWholeThread);
  OnThreads(static_cast<unsigned>(std::min<std::size_t>(threads, count)), [&](unsigned) {
    for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      const Piece p = pieces[k];
      // The pieces before whose bytes lie in [p.to, p.to + p.size): their
      // sources rise with k, so from the first that ends past p.to on.
      const auto first =
          std::partition_point(pieces.begin(), pieces.begin() + k,
                               [&](const Piece& q) { return q.from + q.size <= p.to; });
      for (auto q = first; q != pieces.begin() + k && q->from < p.to + p.size; ++q) {
        AwaitFlag(moved[q - pieces.begin()]);
      }
      std::memmove(text.data() + p.to, text.data() + p.from, p.size);
      moved[k].store(true, std::memory_order_release);
      moved[k].notify_all();
    }
  });
  text.shrinkTo(at);
}

// Converts each share in its own bytes on a core, convert(bytes, size)
// returning its length, which is never more than its size, and moves the
// converted shares together.
template <typename Convert>
void ConvertSharesOnCores(platform::TextBuffer& text, const std::vector<std::size_t>& cuts,
                          const Convert& convert) {
  const auto shares = static_cast<unsigned>(cuts.size() - 1);
  std::vector<std::size_t> lengths(shares, 0);
  OnThreads(shares, [&](unsigned t) {
    lengths[t] = convert(text.data() + cuts[t], cuts[t + 1] - cuts[t]);
  });
  JoinShares(text, cuts, lengths);
}

// EUC-JP without 0x8F characters converts in shares cut after line breaks:
// an LF is a character of its own, so each share reads alone as it reads in
// the text. A text with them goes through the table, whole.
platform::TextBuffer EucToSjisOnCores(platform::TextBuffer bytes, CharTable& table) {
  const unsigned threads = WorkThreads(bytes.size(), kBytesPerConvertThread);
  if (threads == 1) return EucToSjisTextInPlace(std::move(bytes), table);
  const std::vector<std::size_t> cuts = ShareCuts(bytes, threads);
  if (!AllSharesOnCores(bytes, cuts, true, [](std::string_view share) {
        return std::memchr(share.data(), 0x8F, share.size()) == nullptr;
      })) {
    return EucToSjisText(bytes, table);
  }
  ConvertSharesOnCores(
      bytes, cuts, [](char* share, std::size_t size) { return jc::EucToSjisInPlace(share, size); });
  return bytes;
}

// EUC-JP that reads whole (ReadsWhole) and holds no 0x8F and no SO, tested
// and converted in one pass over each share on a core, the shares then moved
// together. True when the text was such a text; otherwise every byte is
// given back as it was (each share's converted part through SjisToEuc, which
// gives back text that reads whole exactly) and false.
bool EucWholeToSjisOnCores(platform::TextBuffer& bytes) {
  // Four shares for each thread: four measured better than two here; for
  // the whole test and the split, no better.
  const unsigned shares = WorkShares(bytes.size(), kBytesPerConvertThread, 4);
  const std::vector<std::size_t> cuts = ShareCuts(bytes, shares);
  std::vector<jc::EucWholeInPlace> done(shares);
  OnThreads(shares, [&](unsigned t) {
    done[t] = jc::EucToSjisWholeInPlace(bytes.data() + cuts[t], cuts[t + 1] - cuts[t]);
  });
  if (std::all_of(done.begin(), done.end(), [](const jc::EucWholeInPlace& d) { return d.whole; })) {
    std::vector<std::size_t> lengths(shares);
    for (unsigned t = 0; t < shares; ++t) lengths[t] = done[t].written;
    JoinShares(bytes, cuts, lengths);
    return true;
  }
  std::atomic<bool> restored = true;
  OnThreads(shares, [&](unsigned t) {
    if (done[t].written == 0) return;
    const std::string euc =
        jc::SjisToEuc(std::string_view(bytes.data() + cuts[t], done[t].written));
    if (euc.size() != done[t].read) {
      restored = false;
      return;
    }
    std::memcpy(bytes.data() + cuts[t], euc.data(), euc.size());
  });
  if (!restored) throw std::logic_error("EUC-JP text found whole did not come back");
  return false;
}

// UTF-8 after its first `skip` bytes (a byte-order mark), which a load finds
// only when it is well-formed, converts in the pieces its detection scanned,
// each on a core in its own bytes (well-formed UTF-8 never grows in
// Shift_JIS), and the pieces are then moved together. Each must take what
// the scan counted for it. The characters that the table or the doubly
// mapped codes decide get their codes afterwards, in the text's order.
// Without pieces (a text for one thread, or one without line breaks to cut
// at) it converts whole, in its own bytes.
//
// In its own bytes, the load holds no second buffer of the text's size: with
// one, the peak of the real UTF-8 file's load was 1.84 times the file, which
// left no room for the read's block to take whole huge pages (1.25 times the
// file alone), and a cold load cleared the buffer's two fresh huge pages
// (its convert took 1.7-1.8 ms then, 1.5-1.6 now, the move included).
platform::TextBuffer Utf8ToSjisOnCores(platform::TextBuffer bytes, std::size_t skip,
                                       const Utf8Pieces& pieces, CharTable& table) {
  if (pieces.cuts.empty()) return Utf8ToSjisTextInPlace(std::move(bytes), skip, table);
  const auto count = static_cast<unsigned>(pieces.cuts.size() - 1);
  std::vector<std::size_t> cuts = pieces.cuts;
  std::vector<std::size_t> starts(count + 1, 0);
  for (unsigned t = 0; t < count; ++t) starts[t + 1] = starts[t] + pieces.sjisBytes[t];
  if (skip > 0) {
    // The mark was counted with the first piece.
    std::size_t markBytes = 0;
    jc::ScanUtf8CountingSjis(bytes.view().substr(0, skip), markBytes);
    cuts[0] = std::min(skip, cuts[1]);
    for (unsigned t = 1; t <= count; ++t) starts[t] -= markBytes;
  }
  std::vector<std::vector<DeferredCharacter>> deferred(count);
  std::vector<std::size_t> lengths(count, 0);
  std::atomic<bool> asCounted = true;
  OnThreads(count, [&](unsigned t) {
    lengths[t] =
        Utf8PieceToSjisInPlace(bytes.data() + cuts[t], cuts[t + 1] - cuts[t], cuts[t], deferred[t]);
    if (lengths[t] != starts[t + 1] - starts[t]) asCounted = false;
  });
  if (!asCounted) throw std::logic_error("UTF-8 text did not convert as its scan counted");
  JoinShares(bytes, cuts, lengths);
  std::vector<DeferredCharacter> all;
  for (unsigned t = 0; t < count; ++t) {
    for (DeferredCharacter d : deferred[t]) {
      d.out += starts[t];
      all.push_back(d);
    }
  }
  GiveDeferredCodes(bytes.data(), all, table);
  // The block is the list's now. Its pages past the Shift_JIS held the rest
  // of the UTF-8, and the list would keep them for as long as it lives: 2.5
  // MB for the real file, 16 MB for the ten-fold one.
  platform::ReleasePages(bytes.data() + bytes.size(), bytes.capacity() - bytes.size());
  return bytes;
}

// JisCarriesWhole on shares of the Shift_JIS text, each on a core: an LF is
// a character of its own there, so the shares after one carry alone as they
// do in the text.
bool JisCarriesWholeOnCores(std::string_view sjis) {
  const unsigned threads = WorkThreads(sjis.size(), kBytesPerWholeThread);
  const std::vector<std::size_t> cuts = ShareCuts(sjis, threads);
  return AllSharesOnCores(sjis, cuts, true, jc::JisCarriesWhole);
}

// The shares of a JIS file: several for each thread, so that the threads
// that come first take more of them when the others come late or are busy
// elsewhere.
constexpr std::size_t kBytesPerJisShare = 128 * 1024;
constexpr std::size_t kJisSharesPerThread = 4;
unsigned JisShares(std::size_t size) {
  const unsigned threads = WorkThreads(size, kBytesPerConvertThread);
  if (threads == 1) return 1;
  return static_cast<unsigned>(
      std::clamp<std::size_t>(size / kBytesPerJisShare, threads, threads * kJisSharesPerThread));
}

// JisToSjisInPlace in the buffer's own bytes.
platform::TextBuffer JisToSjisInPlace(platform::TextBuffer&& text) {
  platform::TextBuffer owned = std::move(text);
  const std::size_t size = owned.size();
  char past = 0;
  const std::size_t length = jc::JisToSjisInPlace(owned.data(), size, past);
  owned.shrinkTo(std::min(length, size));
  if (length > size) owned.append(std::string_view(&past, 1));
  return owned;
}

// JIS, whose marks (supplementary planes, the form of half-width katakana,
// how each share ends and whether JIS carries its characters) are found on
// shares on cores. It converts in shares when every share but the last ends
// in one-byte mode at its end (as each line of nkf's and our own JIS does):
// the next one then starts as a text of its own. A text whose lines carry a
// mode on is converted whole. None of the marks spans a line break, so the
// shares' marks are the text's. A text that reads plain (JisEndsInOneByteMode)
// is carried whole; any other, when replacedSource may need its bytes, is
// converted whole into a buffer of its own, as it always was.
// Nothing when unscanned (the detection took the text for JIS from its
// first bytes, see DetectFileCharCodeOnCores) and the text holds a byte of
// 0x80 or above, or is not converted in shares, which tell: then bytes,
// table and the pointers are as they were.
std::optional<platform::TextBuffer> DecodeJis(platform::TextBuffer& bytes, bool unscanned,
                                              FileFormat& format, CharTable& table,
                                              bool* readsWhole, std::string* replacedSource) {
  format.jisAscii = jc::DetectJisAscii(bytes);
  const unsigned shares = JisShares(bytes.size());
  const std::vector<std::size_t> cuts = ShareCuts(bytes, shares);
  struct Marks {
    bool supplementary, shiftOutFirst, kanaEscape, endsInOneByte, plain, replaced;
  };
  std::vector<Marks> marks(shares);
  // On several cores each share is converted aside in the same pass as its
  // walk, and the file's bytes stay as they are for the ways below that need
  // them.
  std::vector<jc::JisPieces> pieces(shares > 1 ? shares : 0);
  OnThreads(shares, [&](unsigned t) {
    const std::string_view share = Share(bytes, cuts, t);
    Marks& m = marks[t];
    bool ends = false;
    // The marks are searched for where the conversion could not tell
    // there is none.
    std::size_t from = 0;
    if (shares > 1) {
      jc::JisPieces& converted = pieces[t];
      converted = jc::JisToSjisPieces(share);
      ends = converted.endsInOneByteMode;
      m.plain = converted.plain;
      m.replaced = converted.replaced;
      from = converted.firstByRuns;
    } else {
      ends = jc::JisEndsInOneByteMode(share, &m.plain, &m.replaced);
    }
    const std::string_view rest = share.substr(from);
    const std::size_t escape = jc::FindJisKanaEscape(rest);
    m.supplementary = jc::HoldsJisSupplementary(rest);
    m.shiftOutFirst = std::memchr(rest.data(), 0x0E, escape) != nullptr;
    m.kanaEscape = escape < rest.size();
    m.endsInOneByte = t + 1 == shares || ends;
  });
  if (unscanned &&
      (shares == 1 || !std::all_of(pieces.begin(), pieces.end(),
                                   [](const jc::JisPieces& p) { return p.sevenBit; }))) {
    return std::nullopt;
  }
  // Half-width katakana in the form that comes first, as DetectJisKana says.
  format.jisKana = jc::JisKana::Escape;
  for (const Marks& m : marks) {
    if (m.shiftOutFirst) format.jisKana = jc::JisKana::ShiftOut;
    if (m.shiftOutFirst || m.kanaEscape) break;
  }
  if (std::any_of(marks.begin(), marks.end(), [](const Marks& m) { return m.supplementary; })) {
    std::vector<jc::JisPieces>().swap(pieces);
    // JIS X 0212 characters (nkf -j's form of EUC-JP 0x8F) have no
    // Shift_JIS code: read through EUC-JP into the table, as an EUC-JP
    // file's are, and written back in the file's planes.
    format.jisPlane = jc::DetectJisPlane(bytes);
    if (readsWhole) *readsWhole = false;
    table.setAcceptsNew(CharTable::Accepts::EucPlane2);
    std::string sjis = EucToSjisText(jc::JisToEuc(bytes), table);
    GiveCodesInCharacterOrder(sjis, table);
    if (readsWhole && replacedSource) *replacedSource = std::move(bytes).takeString();
    return sjis;
  }
  // What a save writes is the text's own JIS, read back the same.
  const bool inShares =
      std::all_of(marks.begin(), marks.end(), [](const Marks& m) { return m.endsInOneByte; });
  const bool plain =
      std::all_of(marks.begin(), marks.end(), [](const Marks& m) { return m.plain; });
  // A first byte of two-byte mode without its second is replaced by "?",
  // which JIS carries: the file is not read whole all the same.
  const bool replaced =
      std::any_of(marks.begin(), marks.end(), [](const Marks& m) { return m.replaced; });
  if (!inShares || (readsWhole && replacedSource && (!plain || replaced))) {
    // The shares after the first may not begin as they were read, or the
    // bytes are to be kept until it is known whether JIS carries the text:
    // whole, into a buffer of its own.
    std::vector<jc::JisPieces>().swap(pieces);
    bool replacedWhole = false;
    platform::TextBuffer sjis = readsWhole
                                    ? platform::TextBuffer(jc::JisToSjis(bytes, replacedWhole))
                                    : JisToSjisInPlace(std::move(bytes));
    if (readsWhole) *readsWhole = !replacedWhole && JisCarriesWholeOnCores(sjis);
    if (readsWhole && !*readsWhole && replacedSource) {
      *replacedSource = std::move(bytes).takeString();
    }
    return sjis;
  }
  platform::TextBuffer sjis;
  if (shares == 1) {
    sjis = JisToSjisInPlace(std::move(bytes));
  } else {
    // The converted shares over the file's bytes, each on a core: no share
    // writes more than it reads, so each goes before what its own bytes were.
    std::vector<std::size_t> starts(shares + 1, 0);
    for (unsigned t = 0; t < shares; ++t) starts[t + 1] = starts[t] + pieces[t].size;
    OnThreads(shares, [&](unsigned t) {
      pieces[t].copyTo(bytes.data() + starts[t]);
      pieces[t] = jc::JisPieces();
    });
    bytes.shrinkTo(starts[shares]);
    sjis = std::move(bytes);
  }
  if (readsWhole) *readsWhole = !replaced && (plain || JisCarriesWholeOnCores(sjis));
  return sjis;
}

// DecodeFileText; mayTakeJisUnscanned lets the detection take a text for JIS
// from its first bytes (see DetectFileCharCodeOnCores).
platform::TextBuffer DecodeText(platform::TextBuffer bytes, FileFormat& format, CharTable& table,
                                bool* readsWhole, std::string* replacedSource,
                                bool mayTakeJisUnscanned) {
  format = FileFormat{};
  format.returnCode = jc::DetectReturnCode(bytes);
  Utf8Pieces utf8Pieces;
  bool jisUnscanned = false;
  format.charCode =
      DetectFileCharCodeOnCores(bytes, utf8Pieces, mayTakeJisUnscanned ? &jisUnscanned : nullptr);
  // A SO (shift out) that a save puts first may begin JIS half-width
  // katakana to the next detection.
  const auto whole = [&](std::int32_t code) {
    if (readsWhole) {
      *readsWhole = code == jc::ccUtf8 || ReadsWholeWithoutShiftOutOnCores(bytes, code);
    }
  };
  switch (format.charCode) {
    case jc::ccUtf8: {
      whole(jc::ccUtf8);
      format.bom = jc::HasUtf8Bom(bytes);
      table.setAcceptsNew(CharTable::Accepts::Anything);
      platform::TextBuffer sjis = Utf8ToSjisOnCores(
          std::move(bytes), format.bom ? jc::kUtf8Bom.size() : 0, utf8Pieces, table);
      GiveCodesInCharacterOrder(sjis, table);
      return sjis;
    }
    case jc::ccEucOrSjis:
      // Left undecided, the file would be shown as it is and saved half in
      // one code, half in the other. EUC-JP, as nkf takes such a file: the
      // bytes read whole as its pairs, and Shift_JIS text almost always holds
      // a byte that EUC-JP cannot read.
      format.charCode = jc::ccEuc;
      format.eucOrSjis = true;
      [[fallthrough]];
    case jc::ccEuc: {
      table.setAcceptsNew(CharTable::Accepts::EucPlane2);
      // Nearly every file: tested and converted in one pass.
      if (EucWholeToSjisOnCores(bytes)) {
        if (readsWhole) *readsWhole = true;
        GiveCodesInCharacterOrder(bytes, table);
        return bytes;
      }
      whole(jc::ccEuc);
      // Copied only then: the conversion below overwrites the bytes.
      if (readsWhole && !*readsWhole && replacedSource) *replacedSource = bytes;
      platform::TextBuffer sjis = EucToSjisOnCores(std::move(bytes), table);
      GiveCodesInCharacterOrder(sjis, table);
      return sjis;
    }
    case jc::ccJis:
    case jc::ccJisOld: {
      std::optional<platform::TextBuffer> sjis =
          DecodeJis(bytes, jisUnscanned, format, table, readsWhole, replacedSource);
      if (sjis) return std::move(*sjis);
      // A byte of 0x80 or above after the first bytes: detected again with
      // the whole text scanned for UTF-8, as any other text is.
      return DecodeText(std::move(bytes), format, table, readsWhole, replacedSource, false);
    }
    default:
      // Shift_JIS, or undecided: its own text, not copied.
      whole(format.charCode);
      return bytes;
  }
}

}  // namespace

platform::TextBuffer DecodeFileText(platform::TextBuffer bytes, FileFormat& format,
                                    CharTable& table, bool* readsWhole,
                                    std::string* replacedSource) {
  return DecodeText(std::move(bytes), format, table, readsWhole, replacedSource, true);
}

EncodedText EncodeFileText(std::string sjis, const FileFormat& format, const CharTable& table) {
  EncodedText out;
  switch (format.charCode) {
    case jc::ccUtf8:
      out = SjisToUtf8Text(sjis, table);
      if (format.bom) out.bytes.insert(0, jc::kUtf8Bom);
      return out;
    case jc::ccEuc:
      return SjisToEucText(sjis, table);
    case jc::ccJis:
    case jc::ccJisOld:
      // A file read with the old escape ESC $ @ is written with ESC $ B.
      out.unheldAt = FirstUnheldForJis(sjis, table);
      if (table.empty()) {
        out.bytes = jc::SjisToJis(sjis, format.jisAscii, format.jisKana);
      } else {
        // EUC-JP's 0x8F characters of the table, through EUC-JP.
        out.bytes = jc::EucToJis(SjisToEucText(sjis, table).bytes, format.jisAscii, format.jisKana,
                                 format.jisPlane);
      }
      return out;
    default:
      out.unheldAt = FirstUnheldForSjis(sjis, table);
      out.bytes = std::move(sjis);
      return out;
  }
}

std::size_t FirstUnheld(std::string_view sjis, const FileFormat& format, const CharTable& table) {
  switch (format.charCode) {
    case jc::ccUtf8:
      return SjisToUtf8Text(sjis, table).unheldAt;
    case jc::ccEuc:
      return FirstUnheldForEuc(sjis, table);
    case jc::ccJis:
    case jc::ccJisOld:
      return FirstUnheldForJis(sjis, table);
    default:
      return FirstUnheldForSjis(sjis, table);
  }
}

bool CodeCanHold(std::string_view sjis, std::int32_t charCode, const CharTable& table) {
  if (charCode == jc::ccEuc) return SjisToEucText(sjis, table).unheldAt == kNoPosition;
  if (charCode == jc::ccJis || charCode == jc::ccJisOld) {
    return FirstUnheldForJis(sjis, table) == kNoPosition;
  }
  return true;
}

FileFormat SaveFormat(const FileFormat& file, std::int32_t charIndex, std::int32_t returnIndex) {
  // A file read with the old escape ESC $ @ is written with ESC $ B.
  const auto written = [](std::int32_t code) { return code == jc::ccJisOld ? jc::ccJis : code; };
  FileFormat out = file;
  out.charCode = written(file.charCode);
  constexpr std::int32_t kCodes[] = {jc::ccSjis, jc::ccEuc, jc::ccJis, jc::ccUtf8};
  if (charIndex >= 1 && charIndex <= 4 && kCodes[charIndex - 1] != out.charCode) {
    // A converted file starts afresh: no mark, the ASCII escape, half-width
    // katakana after ESC ( I, which nkf and iconv's ISO-2022-JP-3 read.
    out.charCode = kCodes[charIndex - 1];
    out.bom = false;
    out.jisAscii = jc::JisAscii::Ascii;
    out.jisKana = jc::JisKana::Escape;
    out.jisPlane = jc::JisPlane::ByRow;
  }
  constexpr std::int32_t kBreaks[] = {jc::rcCrLf, jc::rcLf, jc::rcCr};
  if (returnIndex >= 1 && returnIndex <= 3) out.returnCode = kBreaks[returnIndex - 1];
  // The writer ends the lines of a file that had none with CR LF.
  if (out.returnCode != jc::rcLf && out.returnCode != jc::rcCr) out.returnCode = jc::rcCrLf;
  return out;
}

std::string_view CharCodeName(std::int32_t charCode) {
  switch (charCode) {
    case jc::ccUtf8:
      return "UTF-8";
    case jc::ccEuc:
      return "EUC-JP";
    case jc::ccJis:
    case jc::ccJisOld:
      return "JIS";
    default:
      return "Shift_JIS";
  }
}

std::string DescribeFormat(const FileFormat& format) {
  std::string out;
  switch (format.charCode) {
    case jc::ccAscii:
      out = "ASCII";
      break;
    case jc::ccBinary:
      out = u8"バイナリ"_sjis;
      break;
    case jc::ccJis:
      out = format.jisAscii == jc::JisAscii::Roman ? "JIS (ESC ( J" : "JIS (ESC ( B";
      out += format.jisKana == jc::JisKana::ShiftOut ? ", SO/SI)" : ")";
      break;
    case jc::ccJisOld:
      out = "JIS (ESC $ @)";
      break;
    case jc::ccEuc:
      out = "EUC-JP";
      break;
    case jc::ccSjis:
      out = "Shift_JIS";
      break;
    case jc::ccUtf8:
      out = format.bom ? "UTF-8 (BOM)" : "UTF-8";
      break;
    default:
      out = u8"EUC-JP または Shift_JIS"_sjis;
      break;
  }
  out += ", ";
  switch (format.returnCode) {
    case jc::rcCrLf:
      out += "CR+LF";
      break;
    case jc::rcCr:
      out += "CR";
      break;
    case jc::rcLf:
      out += "LF";
      break;
    default:
      out += u8"改行なし"_sjis;
      break;
  }
  return out;
}

}  // namespace yomiku::dictionary
