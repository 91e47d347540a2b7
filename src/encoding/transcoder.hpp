// Turns a log in UTF-8, EUC-JP or ISO-2022-JP into Shift-JIS (code page
// 932) as it is read, a piece at a time, so that the analysis reads every
// log as the Shift-JIS bytes it was written in and a log of any size takes
// the same small memory.
//
// - UTF-8: glibc iconv's "CP932", after a byte-order mark at the start is
//   dropped. It takes both the Microsoft and the JIS code points where the
//   two differ (〜 as U+FF5E or U+301C, － as U+FF0D or U+2212, ¬ as U+FFE2
//   or U+00AC ...), so text converted either way comes back.
// - EUC-JP: glibc iconv's "EUC-JP-MS", EUC-JP with the code-page-932
//   extensions (the NEC special characters of row 13, the NEC-selected IBM
//   extensions of rows 89 to 92 and the IBM extensions after SS3).
// - ISO-2022-JP: by our own state machine, since no iconv converter gives
//   code-page-932 text back: the NEC rows that nkf writes under ESC $ B are
//   no JIS X 0208. A JIS X 0208 code is turned into Shift-JIS by the
//   arithmetic of the Shift-JIS definition (see JisToShiftJis); JIS X 0213
//   and JIS X 0212 characters go through Unicode, by a table that iconv
//   fills once.
//
// A character that has no code-page-932 form becomes the geta mark 〓
// (0x81 0xAC), one visible character as the original was, and its line is
// kept for the diagnostics.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/encoding.hpp"
#include "encoding/iso2022jp.hpp"
#include "io/byte_source.hpp"

namespace zunkaro {

namespace runs {
struct Converted;
}

// The characters written as 〓 because Shift-JIS has no form for them.
struct Substitutions {
  static constexpr std::size_t kMostLines = 1000;  // lines kept, to bound memory

  std::uint64_t Count = 0;
  std::vector<std::int64_t> Lines;  // the first kMostLines lines that hold one, each once
  friend bool operator==(const Substitutions&, const Substitutions&) = default;
};

// A byte sequence that the encoding does not allow.
class EncodingError : public std::runtime_error {
 public:
  EncodingError(const std::string& what, std::int64_t line, std::uint64_t offset)
      : std::runtime_error(what), line_(line), offset_(offset) {}
  [[nodiscard]] std::int64_t Line() const noexcept { return line_; }
  [[nodiscard]] std::uint64_t Offset() const noexcept { return offset_; }

 private:
  std::int64_t line_;
  std::uint64_t offset_;
};

using iso2022jp::JisToShiftJis;

// How a Transcoder reads: a character at a time through the encoding's
// grammar alone (the plain form); with ASCII a word at a time and the
// commonest characters read in one step (on any machine); or, where the
// processor has them, with runs of ASCII and of characters of one length
// converted a vector at a time (runs.hpp), and the rest as by words. All
// give the same bytes, the same substitutions and the same errors: the
// tests and the fuzz target hold every form to the plain one.
enum class ReadBy : std::uint8_t { kCharacter, kWords, kVectors };

class Transcoder {
 public:
  // `from` is UTF-8, EUC-JP or ISO-2022-JP. With `lenientEnd`, a character
  // cut short by the end of the log becomes 〓; without it, it is an error
  // as any other sequence the encoding does not allow.
  Transcoder(Encoding from, bool lenientEnd, ReadBy readBy = ReadBy::kVectors);
  ~Transcoder();
  Transcoder(const Transcoder&) = delete;
  Transcoder& operator=(const Transcoder&) = delete;

  // Converts the bytes that follow those converted so far, appending their
  // Shift-JIS to `out`, and returns how many bytes of `in` it took: a
  // character cut off at the end of `in` is left for the next call, unless
  // `last` says that nothing follows. Throws EncodingError at the first
  // sequence the encoding does not allow, naming its line and byte offset.
  std::size_t Convert(std::string_view in, bool last, std::string& out);

  // As Convert, writing at `to`, where RoomFor(in.size()) bytes must be
  // free: how many bytes of `in` it took, and how many it wrote.
  struct Done {
    std::size_t Taken = 0;
    std::size_t Written = 0;
  };
  Done ConvertInto(std::string_view in, bool last, char* to);
  // Shift-JIS never takes more bytes than UTF-8, EUC-JP or ISO-2022-JP for
  // a character, and 〓 no more than what it stands for, but for a
  // character cut short by the end of the log.
  [[nodiscard]] static constexpr std::size_t RoomFor(std::size_t bytes) noexcept { return bytes + kGetaBytes; }

  [[nodiscard]] const Substitutions& Substituted() const noexcept { return substituted_; }

 private:
  static constexpr std::size_t kGetaBytes = 2;

  // Each converts what it can of `in`, writing from `to` on, and returns
  // how many bytes it took.
  std::size_t ConvertUtf8(std::string_view in, bool last, char*& to);
  std::size_t ConvertEucJp(std::string_view in, bool last, char*& to);
  std::size_t ConvertIso2022Jp(std::string_view in, bool last, char*& to);
  bool CutShort(std::size_t at, bool last, char*& to);
  // Copies the ASCII at `at` in `in` (below 0x80, at least one byte) to
  // `to`, moving both past it and counting its line feeds.
  void CopyAscii(std::string_view in, std::size_t& at, char*& to);
  // Moves `at` and `to` past what a vector form converted, counting its
  // line feeds.
  void Took(const runs::Converted& done, std::size_t& at, char*& to) noexcept;
  // Writes the code-page-932 form of a character (cp932_tables.hpp), or 〓
  // for one that has none, and returns where the next goes.
  char* Put(std::uint16_t code, char* to);
  // Notes a 〓 at the current line.
  void Substitute();
  [[noreturn]] void Refuse(std::string_view what) const;

  Encoding from_;
  bool lenientEnd_;
  ReadBy readBy_;
  bool started_ = false;          // UTF-8: the byte-order mark has been looked for
  std::uint64_t offset_ = 0;      // of the next byte to convert
  std::int64_t line_ = 1;         // of the next byte to convert
  Substitutions substituted_;
  // ISO-2022-JP: the set in use, a pending first byte, an escape sequence.
  iso2022jp::Set isoSet_ = iso2022jp::Set::kAscii;
  int isoFirst_ = -1;
  std::array<char, iso2022jp::kLongestEscape> isoEscape_{};
  std::size_t isoEscapeLength_ = 0;
  std::uint64_t pendingOffset_ = 0;  // where the pair or escape sequence began
  std::int64_t pendingLine_ = 1;
};

// Thrown by a TranscodingSource that converts on a detection not yet
// followed to the end of the log, at the first sequence its encoding does
// not allow: the log is in another encoding, and must be read again from
// its start.
class EncodingTurned : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether the encoding of a TranscodingSource was found from every byte of
// the log (or forced), or from its first bytes only.
enum class FoundOn : std::uint8_t { kEveryByte, kFirstBytes };

// A source of Shift-JIS bytes over a source in another encoding.
class TranscodingSource final : public ByteSource {
 public:
  TranscodingSource(std::unique_ptr<ByteSource> raw, Encoding from, bool lenientEnd,
                    FoundOn foundOn = FoundOn::kEveryByte);

  // Throws LogError naming the log, the line and the byte offset of a
  // sequence the encoding does not allow; EncodingTurned instead where the
  // encoding was found on the first bytes only.
  [[nodiscard]] std::size_t Read(char* into, std::size_t most) override;

  // Converts what is left of the log and drops it, counting its
  // substitutions: a reader may stop before the end (at an end-of-file
  // mark), and the bytes past it must still be in the encoding. Throws as
  // Read does.
  void ConvertRest();

  [[nodiscard]] const Substitutions& Substituted() const noexcept {
    return transcoder_.Substituted();
  }

 private:
  static constexpr std::size_t kRawPiece = std::size_t{1} << 16;
  // Raw bytes a conversion may leave for the next: a character cut short
  // by the end of a piece (three bytes at most), or the start of a
  // byte-order mark.
  static constexpr std::size_t kMostKept = 4;
  static constexpr std::size_t kPieceRoom = Transcoder::RoomFor(kMostKept + kRawPiece);

  // Converts the next piece of the raw log, writing at `to` (kPieceRoom
  // bytes free), and returns how many bytes it wrote.
  std::size_t ConvertPiece(char* to);

  std::unique_ptr<ByteSource> raw_;
  Transcoder transcoder_;
  FoundOn foundOn_;
  std::unique_ptr<char[]> in_;   // raw bytes: those kept from the last piece, then the next piece
  std::size_t kept_ = 0;
  std::unique_ptr<char[]> out_;  // converted bytes not yet handed out, for a reader with less room
  std::size_t outSize_ = 0;
  std::size_t outAt_ = 0;
  bool rawEnded_ = false;
};

}  // namespace zunkaro
