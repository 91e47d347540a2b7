// Shift-JIS (code page 932) text for people to read: the report stays
// Shift-JIS everywhere, and only what is shown is decoded.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zunkaro {

// Decodes Shift-JIS bytes to UTF-8. A byte or pair that is not Shift-JIS,
// and every control byte, becomes U+FFFD, so that a hostile handle can never
// reach a terminal as a control sequence. Never fails.
class ShiftJisDecoder {
 public:
  ShiftJisDecoder();
  ~ShiftJisDecoder();
  ShiftJisDecoder(const ShiftJisDecoder&) = delete;
  ShiftJisDecoder& operator=(const ShiftJisDecoder&) = delete;

  [[nodiscard]] std::string ToUtf8(std::string_view sjis);
  // The same, appended to `out`.
  void AppendUtf8(std::string_view sjis, std::string& out);

 private:
  // The converter, opened when the first double-byte character comes.
  void* Converter();
  void* iconv_ = nullptr;
};

// Code page 932 as UTF-8 by tables made once from ShiftJisDecoder, for the
// millions of texts of an archive: the same characters as the decoder
// gives, without a call into the converter; a control byte kept as itself
// (`keepControls`: a database stores a message as it is) or marked as the
// decoder marks it. Made at its first use, 512 KiB.
class ShiftJisTable {
 public:
  [[nodiscard]] static const ShiftJisTable& Get();
  void AppendUtf8(std::string_view sjis, bool keepControls, std::string& out) const;

 private:
  ShiftJisTable();
  // Its length, then up to six bytes: a pair with no character is two marks.
  using Utf8 = std::array<char, 8>;
  std::array<Utf8, 256> singles_{};
  std::vector<Utf8> pairs_;
};

}  // namespace zunkaro
