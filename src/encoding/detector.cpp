#include "encoding/detector.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "encoding/ascii_run.hpp"
#include "encoding/byte_ranges.hpp"
#include "encoding/euc_jp.hpp"
#include "encoding/iso2022jp.hpp"
#include "encoding/utf8.hpp"

namespace zunkaro {
namespace {

using namespace bytes;

[[nodiscard]] constexpr bool Within(unsigned char b, unsigned char first, unsigned char last) noexcept {
  return b >= first && b <= last;
}

// Characters beyond ASCII that a Japanese text is made of: general
// punctuation, arrows, mathematical and technical signs, box drawing,
// shapes and circled numbers (U+2010..U+27FF); CJK punctuation, kana and
// kanji (U+3000..U+9FFF); compatibility kanji; full- and half-width forms.
[[nodiscard]] constexpr bool IsJapanese(char32_t c) noexcept {
  return (c >= 0x2010 && c <= 0x27FF) || (c >= 0x3000 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// A share of at least one in `parts` (`part` of `whole`), and at least one.
[[nodiscard]] constexpr bool AtLeastShare(std::uint64_t part, std::uint64_t whole,
                                          std::uint64_t parts) noexcept {
  return part != 0 && part * parts >= whole;
}

// Two-byte characters in which kana and CJK punctuation must make at least
// one in this many for EUC-JP to win over Shift-JIS.
constexpr std::uint64_t kEucKanaShare = 5;
// Characters beyond ASCII of which Japanese ones must make at least one in
// this many for UTF-8 to win over Shift-JIS.
constexpr std::uint64_t kUtf8JapaneseShare = 2;

// Invalid Shift-JIS, and how much it counts against Shift-JIS.
//
// A log captured over a modem holds noise: a lead byte cut off by a line
// end, a stray byte in a handle. One such invalid pair in a Shift-JIS log
// must not hand the log to another encoding in which its few bytes beyond
// ASCII happen to be valid: half-width katakana and the upper lead bytes
// pair up as EUC-JP kanji, so a short Shift-JIS log with one broken pair is
// often valid EUC-JP with one or two characters. Text in another encoding,
// read as Shift-JIS, breaks it far more often: a fault every few characters
// in UTF-8, and in EUC-JP wherever a character ends in 0xFD or 0xFE (one
// kanji in fifty or so), while each of its characters counts for it.
//
// So invalid pairs count against Shift-JIS by their number: another
// encoding, valid throughout, wins on them only with at least
// kCharactersPerFault of its characters for each invalid pair; EUC-JP only
// when one of them at least is kana or Japanese punctuation, as in every
// Japanese text. Shift-JIS half-width katakana read two by two are EUC-JP
// kanji, never kana (their bytes A1..DF lead rows 1..63, of which rows 1, 4
// and 5 take only the rare ｡ ､ ･ as first bytes): a handle of them with a
// modem's broken pair would otherwise be EUC-JP on six kanji or so, the
// way UTF-8's letters pair up as EUC-JP kanji (see Decide). Its ordinary
// evidence (the Japanese share above) wins as it would in a valid
// Shift-JIS log: invalid pairs never weaken another encoding. Otherwise the
// log stays Shift-JIS, as a close call that is said on standard error.
// Past kFaultsCounted invalid pairs, Shift-JIS is no longer followed: the
// other encoding then needs kCharactersPerFault * kFaultsCounted characters,
// a count that only grows, so that a decision for it is settled unless its
// own bytes rule it out.
constexpr std::uint64_t kCharactersPerFault = 4;
constexpr std::uint64_t kFaultsCounted = 4;

[[nodiscard]] Detection Decided(Encoding found, bool closeCall, std::string why) {
  Detection d;
  d.Found = found;
  d.CloseCall = closeCall;
  d.Why = std::move(why);
  return d;
}

}  // namespace

EncodingDetector::EncodingDetector() noexcept = default;

void EncodingDetector::RuleOut(Candidate c) noexcept {
  Evidence& e = evidence_[c];
  if (!e.RuledOut) {
    e.RuledOut = true;
    e.RuledOutAt = offset_;
    e.LineFeedsBefore = lineFeeds_;
  }
}

bool EncodingDetector::FollowsShiftJis() const noexcept { return shiftJisFaults_ < kFaultsCounted; }

bool EncodingDetector::OnlyShiftJis() const noexcept {
  return evidence_[kUtf8].RuledOut && evidence_[kEucJp].RuledOut && evidence_[kIso2022Jp].RuledOut;
}

void EncodingDetector::FeedByte(unsigned char b) noexcept {
  if (!evidence_[kUtf8].RuledOut) FeedUtf8(b);
  if (!evidence_[kEucJp].RuledOut) FeedEucJp(b);
  if (!evidence_[kIso2022Jp].RuledOut) FeedIso2022Jp(b);
  if (FollowsShiftJis()) FeedShiftJis(b);
  if (b == kLineFeed) ++lineFeeds_;
  ++offset_;
}

void EncodingDetector::FeedByteByByte(std::string_view text) noexcept {
  for (const char c : text) {
    FeedByte(static_cast<unsigned char>(c));
  }
}

bool EncodingDetector::OthersBetweenCharacters() const noexcept {
  const auto outOrQuiet = [this](Candidate c, bool quiet) { return evidence_[c].RuledOut || quiet; };
  return outOrQuiet(kUtf8, utf8Wanted_ == 0) && outOrQuiet(kEucJp, eucWanted_ == 0) &&
         (!FollowsShiftJis() || !sjisLead_);
}

bool EncodingDetector::IsoInAscii() const noexcept {
  return evidence_[kIso2022Jp].RuledOut ||
         ((isoSet_ == iso2022jp::Set::kAscii || isoSet_ == iso2022jp::Set::kRoman) && isoEscapeLength_ == 0);
}

std::size_t EncodingDetector::FeedUtf8Characters(std::string_view text) noexcept {
  Evidence& e = evidence_[kUtf8];
  std::size_t at = 0;
  while (at < text.size()) {
    const Sequence s = Utf8At(text.substr(at));
    if (s.Is != Shape::kValid) {
      // Ruled out, or wanting the rest: a byte at a time from here.
      break;
    }
    if (s.Length == 1) {
      // ASCII.
      lineFeeds_ += s.Code == kLineFeed ? 1U : 0U;
    } else if (s.Code == kByteOrderMark && offset_ + at == 0) {
      // The mark at the very start is no character of the text.
      byteOrderMark_ = true;
    } else {
      ++e.Characters;
      e.Japanese += IsJapanese(s.Code) ? 1U : 0U;
    }
    at += s.Length;
  }
  offset_ += at;
  return at;
}

void EncodingDetector::Feed(std::string_view text) noexcept {
  std::size_t at = 0;
  while (at < text.size()) {
    const bool onlyUtf8 = evidence_[kEucJp].RuledOut && evidence_[kIso2022Jp].RuledOut &&
                          !FollowsShiftJis() && !evidence_[kUtf8].RuledOut;
    if (onlyUtf8 && utf8Wanted_ == 0) {
      // What a log in UTF-8 comes to within its first lines: whole
      // characters at a time, with none of the other state machines.
      const std::size_t taken = FeedUtf8Characters(text.substr(at));
      at += taken;
      if (taken != 0) {
        continue;
      }
    }
    const auto b = static_cast<unsigned char>(text[at]);
    if (b <= kAsciiLast && OthersBetweenCharacters()) {
      // ASCII changes none of UTF-8, EUC-JP and Shift-JIS between their
      // characters.
      if (b != kEscape && IsoInAscii()) {
        // Nor ISO-2022-JP in ASCII, but for ESC: such a run counts only its
        // bytes and line feeds.
        const AsciiRun run = AsciiRunOf(text.substr(at), RunEnds::kAboveAsciiOrEscape);
        lineFeeds_ += run.LineFeeds;
        offset_ += run.Length;
        at += run.Length;
      } else {
        // ISO-2022-JP alone follows it, as through a log in that encoding,
        // which all four take to its end.
        if (!evidence_[kIso2022Jp].RuledOut) FeedIso2022Jp(b);
        if (b == kLineFeed) ++lineFeeds_;
        ++offset_;
        ++at;
      }
      continue;
    }
    FeedByte(b);
    ++at;
  }
}

void EncodingDetector::FeedUtf8(unsigned char b) noexcept {
  Evidence& e = evidence_[kUtf8];
  if (utf8Wanted_ > 0) {
    if (!Within(b, utf8Low_, utf8High_)) {
      // A sequence broken off.
      RuleOut(kUtf8);
      return;
    }
    utf8Code_ = (utf8Code_ << kUtf8PayloadBits) | (b & kUtf8PayloadMask);
    utf8Low_ = kUtf8ContinuationFirst;
    utf8High_ = kUtf8ContinuationLast;
    if (--utf8Wanted_ == 0) {
      if (utf8Code_ == kByteOrderMark && offset_ == 2) {
        // The mark at the very start is no character of the text.
        byteOrderMark_ = true;
        return;
      }
      ++e.Characters;
      if (IsJapanese(utf8Code_)) ++e.Japanese;
    }
    return;
  }
  const Utf8Lead lead = Utf8LeadOf(b);
  if (lead.Length == 0) {
    // A continuation byte without its first, or a byte UTF-8 never uses.
    RuleOut(kUtf8);
    return;
  }
  utf8Wanted_ = static_cast<int>(lead.Length) - 1;
  utf8Code_ = lead.Code;
  utf8Low_ = lead.Low;
  utf8High_ = lead.High;
}

void EncodingDetector::FeedEucJp(unsigned char b) noexcept {
  Evidence& e = evidence_[kEucJp];
  if (eucWanted_ > 0) {
    if (!Within(b, eucLow_, eucHigh_)) {
      // A two- or three-byte character broken off.
      RuleOut(kEucJp);
      return;
    }
    eucLow_ = kEucFirst;
    eucHigh_ = kEucLast;
    if (--eucWanted_ == 0) {
      ++e.Characters;
      if (eucLead_ == kEucRowSymbols || eucLead_ == kEucRowHiragana ||
          eucLead_ == kEucRowKatakana) {
        ++e.Japanese;
      }
    }
    return;
  }
  const EucJpLead lead = EucJpLeadOf(b);
  if (lead.Length == 0) {
    // A byte that begins no EUC-JP character.
    RuleOut(kEucJp);
    return;
  }
  eucWanted_ = static_cast<int>(lead.Length) - 1;
  eucLow_ = lead.Low;
  eucHigh_ = lead.High;
  eucLead_ = b;
}

void EncodingDetector::FeedIso2022Jp(unsigned char b) noexcept {
  using iso2022jp::Byte;
  using iso2022jp::Escape;
  Evidence& e = evidence_[kIso2022Jp];
  if (isoEscapeLength_ != 0) {
    // Inside an escape sequence.
    isoEscape_[isoEscapeLength_++] = static_cast<char>(b);
    const iso2022jp::EscapeMatch match =
        iso2022jp::MatchEscape(std::string_view(isoEscape_.data(), isoEscapeLength_));
    if (match.Is == Escape::kPartial) return;
    isoEscapeLength_ = 0;
    if (match.Is == Escape::kUnknown) {
      RuleOut(kIso2022Jp);
    } else if (match.Is == Escape::kDesignation) {
      isoSet_ = match.Chooses;
      // A Japanese set: katakana or a two-byte set.
      isoDesignated_ = isoDesignated_ || (isoSet_ != iso2022jp::Set::kAscii && isoSet_ != iso2022jp::Set::kRoman);
    }
    return;
  }
  switch (iso2022jp::ByteOf(b, isoSet_, isoHalfPair_)) {
    case Byte::kEscape:
      isoEscape_[0] = static_cast<char>(b);
      isoEscapeLength_ = 1;
      break;
    case Byte::kSame:
    case Byte::kLineEnd:
      break;
    case Byte::kKana:
      ++e.Characters;
      ++e.Japanese;
      break;
    case Byte::kPairByte:
      isoHalfPair_ = !isoHalfPair_;
      if (!isoHalfPair_) {
        ++e.Characters;
        ++e.Japanese;
      }
      break;
    case Byte::kInvalid:
      RuleOut(kIso2022Jp);
      break;
  }
}

void EncodingDetector::FeedShiftJis(unsigned char b) noexcept {
  if (sjisLead_) {
    // The second of two bytes.
    sjisLead_ = false;
    if (!IsSjisTrail(b)) ++shiftJisFaults_;
  } else if (IsSjisLead(b)) {
    // The first of two bytes.
    sjisLead_ = true;
  } else if (b > kAsciiLast && !IsSjisKana(b)) {
    // 0x80, 0xA0 and 0xFD..0xFF: no Shift-JIS text holds them.
    ++shiftJisFaults_;
  }
}

std::string EncodingDetector::RuledOutText(Candidate c) const {
  const Evidence& e = evidence_[c];
  return std::string(DisplayName(EncodingOf(c))) + " at line " + std::to_string(e.LineFeedsBefore + 1) +
         " (byte offset " + std::to_string(e.RuledOutAt) + ")";
}

bool EncodingDetector::OutweighsFaults(Candidate c) const noexcept {
  const Evidence& e = evidence_[c];
  return shiftJisFaults_ != 0 && e.Characters >= kCharactersPerFault * shiftJisFaults_ &&
         (c != kEucJp || e.Japanese != 0);
}

std::optional<Encoding> EncodingDetector::SettledUnlessRuledOut() const noexcept {
  const Evidence& utf8 = evidence_[kUtf8];
  const Evidence& euc = evidence_[kEucJp];
  const Evidence& iso = evidence_[kIso2022Jp];
  // Each wins in Decide on evidence that more bytes only add to, before any
  // other encoding that is still in could win.
  if (!iso.RuledOut && isoDesignated_) {
    return Encoding::kIso2022Jp;
  }
  const auto outweighsEvery = [this](Candidate c) {
    return !FollowsShiftJis() && OutweighsFaults(c);
  };
  if (iso.RuledOut && !utf8.RuledOut && (byteOrderMark_ || outweighsEvery(kUtf8))) {
    return Encoding::kUtf8;
  }
  if (iso.RuledOut && utf8.RuledOut && !euc.RuledOut && outweighsEvery(kEucJp)) {
    return Encoding::kEucJp;
  }
  return std::nullopt;
}

Detection EncodingDetector::Decide() const {
  const Evidence& utf8 = evidence_[kUtf8];
  const Evidence& euc = evidence_[kEucJp];
  const Evidence& iso = evidence_[kIso2022Jp];
  const auto share = [](const Evidence& e) {
    return std::to_string(e.Japanese) + " of its " + std::to_string(e.Characters);
  };
  if (!iso.RuledOut && isoDesignated_) {
    return Decided(Encoding::kIso2022Jp, false,
            "7-bit bytes with escape sequences to Japanese character sets throughout");
  }
  if (!utf8.RuledOut && byteOrderMark_) {
    return Decided(Encoding::kUtf8, false, "begins with a UTF-8 byte-order mark and is valid UTF-8");
  }
  if (Fits(utf8)) {
    if (OutweighsFaults(kUtf8)) {
      return Decided(Encoding::kUtf8, false, "valid UTF-8 throughout, and not Shift-JIS");
    }
    if (AtLeastShare(utf8.Japanese, utf8.Characters, kUtf8JapaneseShare)) {
      return Decided(Encoding::kUtf8, false,
              "valid UTF-8 throughout; " + share(utf8) +
                  " characters beyond ASCII are Japanese");
    }
  }
  // Where the bytes are valid UTF-8 too, EUC-JP never wins. A text in
  // EUC-JP is almost never valid UTF-8, since its kana and Japanese
  // punctuation begin with 0xA1..0xA5, which UTF-8 allows only inside a
  // character; while UTF-8's Latin, Greek and Cyrillic letters (0xC2..0xDF,
  // then 0xA1..0xBF) and its three-byte characters pair up as EUC-JP
  // kanji. The log stays Shift-JIS, as a close call that is said.
  if (Fits(euc) && !Fits(utf8)) {
    if (OutweighsFaults(kEucJp)) {
      return Decided(Encoding::kEucJp, false, "valid EUC-JP throughout, and not Shift-JIS");
    }
    if (AtLeastShare(euc.Japanese, euc.Characters, kEucKanaShare)) {
      return Decided(Encoding::kEucJp, false,
              "valid EUC-JP throughout; " + share(euc) +
                  " two-byte characters are kana or Japanese punctuation");
    }
  }
  // Shift-JIS. Say why another encoding lost where the bytes allowed it.
  std::string closeCall;
  std::string others;  // what else fits, as --encoding would choose it
  const auto fits = [&others](const Evidence& e, Encoding encoding) {
    if (!Fits(e)) return false;
    others += std::string(others.empty() ? "" : " or ") + "--encoding=" +
              std::string(EncodingName(encoding)) + " reads it as " + std::string(DisplayName(encoding));
    return true;
  };
  const bool utf8Fits = fits(utf8, Encoding::kUtf8);
  const bool eucFits = fits(euc, Encoding::kEucJp);
  if (utf8Fits) {
    closeCall = "the bytes are valid UTF-8 too, but only " + share(utf8) +
                " characters beyond ASCII would be Japanese";
  } else if (eucFits) {
    closeCall = "the bytes are valid EUC-JP too, but only " + share(euc) +
                " two-byte characters would be kana or Japanese punctuation";
  }
  if (!closeCall.empty()) {
    if (shiftJisFaults_ != 0) {
      // Too few of them against the invalid pairs, or EUC-JP without a kana
      // (see kCharactersPerFault).
      const Evidence& other = utf8Fits ? utf8 : euc;
      const bool enough = other.Characters >= kCharactersPerFault * shiftJisFaults_;
      closeCall += std::string(enough ? ", and without one they do not outweigh "
                                      : ", too few against ") +
                   std::to_string(shiftJisFaults_) + (FollowsShiftJis() ? "" : " or more") +
                   " invalid Shift-JIS pair" + (shiftJisFaults_ == 1 ? "" : "s");
    }
    Detection d = Decided(Encoding::kShiftJis, true, closeCall + "; read as Shift-JIS, the default");
    d.Warning = "read as Shift-JIS, a close call: " + closeCall + "; " + others;
    return d;
  }
  if (iso.RuledOut && isoDesignated_) {
    // Escape sequences to a Japanese set, then a byte ISO-2022-JP does not
    // allow: a damaged ISO-2022-JP log, read as Shift-JIS all the same,
    // which is worth a word.
    const std::string found = "ISO-2022-JP escape sequences were found, but the bytes are not valid " +
                              RuledOutText(kIso2022Jp);
    Detection d = Decided(Encoding::kShiftJis, false, found + "; read as Shift-JIS, the default");
    d.Warning = "read as Shift-JIS: " + found;
    return d;
  }
  if (utf8.Characters == 0 && !utf8.RuledOut && !byteOrderMark_) {
    return Decided(Encoding::kShiftJis, false, "only ASCII bytes: read as Shift-JIS, the default");
  }
  std::string why = "no other encoding fits:";
  const char* comma = "";
  for (const Candidate c : {kUtf8, kEucJp, kIso2022Jp}) {
    if (evidence_[c].RuledOut) {
      why += comma;
      why += " not " + RuledOutText(c);
      comma = ",";
    }
  }
  return Decided(Encoding::kShiftJis, false, why);
}

}  // namespace zunkaro
