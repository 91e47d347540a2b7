#include "encoding/transcoder.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "encoding/ascii_run.hpp"
#include "encoding/byte_ranges.hpp"
#include "encoding/cp932_tables.hpp"
#include "encoding/euc_jp.hpp"
#include "encoding/runs.hpp"
#include "encoding/utf8.hpp"
#include "io/log_error.hpp"

namespace zunkaro {
namespace {

using namespace bytes;
using iso2022jp::Set;

constexpr std::string_view kByteOrderMarkBytes = "\xef\xbb\xbf";
constexpr unsigned kByteBits = 8;
constexpr std::uint16_t kByteMask = 0xFF;

}  // namespace

Transcoder::Transcoder(Encoding from, bool lenientEnd, ReadBy readBy)
    : from_(from), lenientEnd_(lenientEnd), readBy_(readBy) {}

Transcoder::~Transcoder() = default;

void Transcoder::Substitute() {
  ++substituted_.Count;
  if (substituted_.Lines.size() < Substitutions::kMostLines &&
      (substituted_.Lines.empty() || substituted_.Lines.back() != line_)) {
    substituted_.Lines.push_back(line_);
  }
}

char* Transcoder::Put(std::uint16_t code, char* to) {
  if (code == cp932::kNoForm) [[unlikely]] {
    // A character that code page 932 does not have.
    Substitute();
    std::memcpy(to, kGeta, kGetaBytes);
    return to + kGetaBytes;
  }
  if (code == cp932::kDropped) [[unlikely]] {
    // A character iconv writes nothing for.
    return to;
  }
  if (code <= kByteMask) {
    *to = static_cast<char>(code);
    return to + 1;
  }
  to[0] = static_cast<char>(code >> kByteBits);
  to[1] = static_cast<char>(code & kByteMask);
  return to + 2;
}

void Transcoder::Refuse(std::string_view what) const {
  throw EncodingError(std::string(what) + " at line " + std::to_string(line_) + ", byte offset " +
                          std::to_string(offset_),
                      line_, offset_);
}

std::size_t Transcoder::Convert(std::string_view in, bool last, std::string& out) {
  const std::size_t used = out.size();
  out.resize(used + RoomFor(in.size()));
  const Done done = ConvertInto(in, last, out.data() + used);
  out.resize(used + done.Written);
  return done.Taken;
}

Transcoder::Done Transcoder::ConvertInto(std::string_view in, bool last, char* to) {
  char* const begin = to;
  std::size_t taken = 0;
  switch (from_) {
    case Encoding::kUtf8:
      taken = ConvertUtf8(in, last, to);
      break;
    case Encoding::kEucJp:
      taken = ConvertEucJp(in, last, to);
      break;
    case Encoding::kIso2022Jp:
      taken = ConvertIso2022Jp(in, last, to);
      break;
    case Encoding::kShiftJis:
      std::memcpy(to, in.data(), in.size());
      to += in.size();
      taken = in.size();
      break;
  }
  return {taken, static_cast<std::size_t>(to - begin)};
}

// The ends of a character cut short at the end of `in`: nothing yet when
// more follows, else 〓 or, with the encoding forced, an error.
bool Transcoder::CutShort(std::size_t at, bool last, char*& to) {
  if (!last) {
    return false;  // the rest of it comes with the next bytes
  }
  if (!lenientEnd_) {
    offset_ += at;
    Refuse("incomplete " + std::string(DisplayName(from_)) + " character at the end of the log");
  }
  // A log cut off in the middle of a character.
  to = Put(cp932::kNoForm, to);
  return true;
}

void Transcoder::Took(const runs::Converted& done, std::size_t& at, char*& to) noexcept {
  at += done.Read;
  to += done.Written;
  line_ += static_cast<std::int64_t>(done.LineFeeds);
}

void Transcoder::CopyAscii(std::string_view in, std::size_t& at, char*& to) {
  // ASCII, as it is, eight bytes at a time: the output is never ahead of
  // the input, so a word written at `to` stays within what Convert made
  // room for.
  AsciiRun run;
  if (at + sizeof(std::uint64_t) <= in.size()) {
    run = CopyAsciiOfWord(in.data() + at, to);
  } else {
    run = AsciiRunOf(in.substr(at), RunEnds::kAboveAscii);
    std::memcpy(to, in.data() + at, run.Length);
  }
  to += run.Length;
  at += run.Length;
  line_ += static_cast<std::int64_t>(run.LineFeeds);
}

std::size_t Transcoder::ConvertUtf8(std::string_view in, bool last, char*& to) {
  std::size_t at = 0;
  if (!started_) {
    if (!last && in.size() < kByteOrderMarkBytes.size() && kByteOrderMarkBytes.starts_with(in)) {
      return 0;  // too little yet to tell a byte-order mark
    }
    started_ = true;
    if (in.starts_with(kByteOrderMarkBytes)) {
      // The mark says the encoding; it is no character of the log.
      at = kByteOrderMarkBytes.size();
    }
  }
  const auto* data = reinterpret_cast<const unsigned char*>(in.data());
  const runs::Form vectors = readBy_ == ReadBy::kVectors ? runs::ChosenUtf8() : nullptr;
  // A local: a store through `to` may alias the members, which the
  // compiler would read again after every byte written.
  const bool byRuns = readBy_ != ReadBy::kCharacter;
  while (at < in.size()) {
    if (vectors != nullptr) {
      // Runs of ASCII and of three-byte characters, 16 bytes at a time, up
      // to anything else, which the rest of this loop takes.
      Took(vectors(data + at, in.size() - at, to), at, to);
      if (at == in.size()) break;
    }
    if (byRuns) {
      if (data[at] <= kAsciiLast) {
        CopyAscii(in, at, to);
        continue;
      }
      // Three-byte characters, as most of a Japanese text is.
      if (at + 2 < in.size()) {
        if (const Utf8Three c = Utf8ThreeOf(data[at], data[at + 1], data[at + 2]); c.Whole) {
          to = Put(cp932::kBasicPlane[c.Code], to);
          at += 3;
          continue;
        }
      }
    }
    const Sequence s = Utf8At(in.substr(at));
    if (s.Is == Shape::kValid) {
      if (s.Length == 1) {
        // ASCII, as it is.
        *to++ = static_cast<char>(s.Code);
        if (s.Code == kLineFeed) ++line_;
      } else {
        // A scalar value beyond ASCII: no surrogate, none above U+10FFFF.
        to = Put(cp932::FromUnicode(s.Code), to);
      }
      at += s.Length;
    } else if (s.Is == Shape::kIncomplete) {
      if (CutShort(at, last, to)) at = in.size();
      break;
    } else {
      offset_ += at;
      Refuse("invalid UTF-8");
    }
  }
  offset_ += at;
  return at;
}

std::size_t Transcoder::ConvertEucJp(std::string_view in, bool last, char*& to) {
  std::size_t at = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(in.data());
  const runs::Form vectors = readBy_ == ReadBy::kVectors ? runs::ChosenEucJp() : nullptr;
  // A local: a store through `to` may alias the members, which the
  // compiler would read again after every byte written.
  const bool byRuns = readBy_ != ReadBy::kCharacter;
  while (at < in.size()) {
    if (vectors != nullptr) {
      // Runs of ASCII and of two-byte characters, 16 bytes at a time, up to
      // anything else, which the rest of this loop takes.
      Took(vectors(data + at, in.size() - at, to), at, to);
      if (at == in.size()) break;
    }
    const auto b = static_cast<unsigned char>(in[at]);
    if (b <= kAsciiLast) {
      if (byRuns) {
        CopyAscii(in, at, to);
      } else {
        // ASCII, as it is.
        *to++ = static_cast<char>(b);
        if (b == kLineFeed) ++line_;
        ++at;
      }
      continue;
    }
    const Sequence s = EucJpAt(in.substr(at));
    if (s.Is == Shape::kValid) {
      const auto second = static_cast<unsigned char>(in[at + 1]);
      if (b == kEucSingleShift2) {
        // A half-width katakana.
        to = Put(cp932::kEucJpKana[second - kEucFirst], to);
      } else if (b == kEucSingleShift3) {
        // JIS X 0212 or an IBM extension.
        to = Put(cp932::kEucJpThreeBytes[cp932::CellOf(second, static_cast<unsigned char>(in[at + 2]))], to);
      } else {
        // JIS X 0208 or an NEC row.
        to = Put(cp932::kEucJpTwoBytes[cp932::CellOf(b, second)], to);
      }
      at += s.Length;
    } else if (s.Is == Shape::kIncomplete) {
      if (CutShort(at, last, to)) at = in.size();
      break;
    } else {
      offset_ += at;
      Refuse("invalid EUC-JP");
    }
  }
  offset_ += at;
  return at;
}

std::size_t Transcoder::ConvertIso2022Jp(std::string_view in, bool last, char*& to) {
  using iso2022jp::Byte;
  const auto* data = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t at = 0;
  const runs::IsoForm vectors = readBy_ == ReadBy::kVectors ? runs::ChosenIso2022Jp() : nullptr;
  // A local: a store through `to` may alias the members, which the
  // compiler would read again after every byte written.
  const bool byRuns = readBy_ != ReadBy::kCharacter;
  while (at < in.size()) {
    if (vectors != nullptr && isoEscapeLength_ == 0 && isoFirst_ < 0) {
      // Runs of ASCII, of pairs, and the escape sequences between them, 16
      // bytes at a time, up to anything else, which the rest of this loop
      // takes.
      Took(vectors(data + at, in.size() - at, to, isoSet_), at, to);
      if (at == in.size()) break;
    }
    const Set set = isoSet_;
    if (byRuns && isoEscapeLength_ == 0 && isoFirst_ < 0) {
      // Between characters: the runs of the set in use at a time.
      if (set == Set::kAscii || set == Set::kRoman) {
        // ASCII or JIS X 0201 Roman, as it is, up to an ESC.
        const AsciiRun run = AsciiRunOf(in.substr(at), RunEnds::kAboveAsciiOrEscape);
        std::memcpy(to, in.data() + at, run.Length);
        to += run.Length;
        at += run.Length;
        line_ += static_cast<std::int64_t>(run.LineFeeds);
      } else if (iso2022jp::IsDoubleByte(set)) {
        // Whole pairs, from the set's table.
        const std::uint16_t* table = iso2022jp::CellsOf(set);
        const auto inPair = [](unsigned char b) { return b >= kJisFirst && b <= kJisLast; };
        while (at + 1 < in.size() && inPair(data[at]) && inPair(data[at + 1])) {
          to = Put(table[cp932::CellOf(data[at], data[at + 1])], to);
          at += 2;
        }
      }
      if (at == in.size()) break;
    }
    const unsigned char b = data[at];
    const std::uint64_t here = offset_ + at;
    if (byRuns && b == kEscape && isoEscapeLength_ == 0 && isoFirst_ < 0) {
      // An escape sequence whole in `in`: matched at once.
      if (const auto whole = iso2022jp::WholeEscapeAt(in.substr(at)); whole.Length != 0) {
        if (whole.Match.Is == iso2022jp::Escape::kDesignation) isoSet_ = whole.Match.Chooses;
        at += whole.Length;
        continue;
      }
    }
    if (isoEscapeLength_ != 0) {
      // Inside an escape sequence.
      isoEscape_[isoEscapeLength_++] = static_cast<char>(b);
      const iso2022jp::EscapeMatch match =
          iso2022jp::MatchEscape(std::string_view(isoEscape_.data(), isoEscapeLength_));
      if (match.Is == iso2022jp::Escape::kDesignation) {
        isoSet_ = match.Chooses;
      } else if (match.Is == iso2022jp::Escape::kUnknown) {
        offset_ = here;
        Refuse("unknown ISO-2022-JP escape sequence");
      }
      if (match.Is != iso2022jp::Escape::kPartial) isoEscapeLength_ = 0;
    } else {
      switch (iso2022jp::ByteOf(b, set, isoFirst_ >= 0)) {
        case Byte::kEscape:
          // An escape sequence begins.
          isoEscape_[0] = static_cast<char>(b);
          isoEscapeLength_ = 1;
          pendingOffset_ = here;
          pendingLine_ = line_;
          break;
        case Byte::kSame:
        case Byte::kLineEnd:
          // The same byte in code page 932.
          *to++ = static_cast<char>(b);
          break;
        case Byte::kKana:
          // JIS X 0201 katakana: the same byte with its high bit set.
          *to++ = static_cast<char>(b | kJisToKana);
          break;
        case Byte::kPairByte:
          if (isoFirst_ < 0) {
            // The first byte of a pair.
            isoFirst_ = b;
            pendingOffset_ = here;
            pendingLine_ = line_;
          } else {
            // The second byte: the character, from its set's table.
            to = Put(iso2022jp::CellsOf(set)[cp932::CellOf(static_cast<unsigned char>(isoFirst_), b)], to);
            isoFirst_ = -1;
          }
          break;
        case Byte::kInvalid:
          offset_ = here;
          Refuse(b > kAsciiLast     ? "invalid ISO-2022-JP: a byte above 0x7F"
                 : b == kEscape     ? "escape sequence inside an ISO-2022-JP character"
                 : set == Set::kKana ? "invalid ISO-2022-JP katakana"
                                     : "invalid ISO-2022-JP two-byte character");
      }
    }
    if (b == kLineFeed) ++line_;
    ++at;
  }
  offset_ += at;
  if (last && (isoFirst_ >= 0 || isoEscapeLength_ != 0)) {
    // The log ends inside a character or an escape sequence.
    if (!lenientEnd_) {
      // Named where it begins.
      offset_ = pendingOffset_;
      line_ = pendingLine_;
      Refuse("incomplete ISO-2022-JP character or escape sequence at the end of the log");
    }
    isoFirst_ = -1;
    isoEscapeLength_ = 0;
    to = Put(cp932::kNoForm, to);
  }
  return in.size();
}

TranscodingSource::TranscodingSource(std::unique_ptr<ByteSource> raw, Encoding from,
                                     bool lenientEnd, FoundOn foundOn)
    : ByteSource(raw->Name()),
      raw_(std::move(raw)),
      transcoder_(from, lenientEnd),
      foundOn_(foundOn),
      in_(new char[kMostKept + kRawPiece]),
      out_(new char[kPieceRoom]) {}

std::size_t TranscodingSource::ConvertPiece(char* to) {
  const std::size_t got = raw_->Read(in_.get() + kept_, kRawPiece);
  rawEnded_ = got == 0;
  const std::size_t size = kept_ + got;
  Transcoder::Done done;
  try {
    done = transcoder_.ConvertInto(std::string_view(in_.get(), size), rawEnded_, to);
  } catch (const EncodingError& error) {
    if (foundOn_ == FoundOn::kFirstBytes) throw EncodingTurned(error.what());
    throw LogError(Name(), error.what());
  }
  kept_ = size - done.Taken;
  if (kept_ > kMostKept) throw std::logic_error("transcoder left more than a character");
  std::memmove(in_.get(), in_.get() + done.Taken, kept_);
  return done.Written;
}

std::size_t TranscodingSource::Read(char* into, std::size_t most) {
  for (;;) {
    if (outAt_ < outSize_) {
      const std::size_t n = std::min(most, outSize_ - outAt_);
      std::memcpy(into, out_.get() + outAt_, n);
      outAt_ += n;
      return n;
    }
    if (rawEnded_) {
      return 0;
    }
    if (most >= kPieceRoom) {
      // Straight into the reader's room, with no copy between.
      if (const std::size_t n = ConvertPiece(into); n != 0) return n;
      continue;
    }
    outSize_ = ConvertPiece(out_.get());
    outAt_ = 0;
  }
}

void TranscodingSource::ConvertRest() {
  outSize_ = 0;
  outAt_ = 0;
  while (!rawEnded_) {
    (void)ConvertPiece(out_.get());
  }
}

}  // namespace zunkaro
