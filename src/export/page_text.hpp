// The text of the page and of its charts as it is made: HTML escaped, log
// text decoded, figures as the report prints them, posters as the page
// names them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "encoding/shift_jis.hpp"
#include "export/result_view.hpp"
#include "io/byte_sink.hpp"

namespace zunkaro::html {

// Appends `utf8` to `out`, escaped as EscapeHtml escapes it.
void Escape(std::string& out, std::string_view utf8);

// The page as it is made: kept whole, or written to a sink in pieces, so
// that a page of tens of megabytes is never held, nor copied, at once.
class Page {
 public:
  Page() = default;
  explicit Page(io::ByteSink& out) : out_(&out) { html_.reserve(2 * kPiece); }

  Page& Raw(std::string_view text) {
    html_ += text;
    return Spill();
  }
  // Text that came from outside, UTF-8 already.
  Page& Text(std::string_view utf8) {
    Escape(html_, utf8);
    return Spill();
  }
  // Shift-JIS text from the log.
  Page& Log(std::string_view sjis) { return Text(decoder_.ToUtf8(sjis)); }
  Page& Number(std::int64_t value) { return Raw(std::to_string(value)); }
  // A length in SVG units, to one decimal.
  Page& Units(double value) {
    std::array<char, 32> text{};
    const int n = std::snprintf(text.data(), text.size(), "%.1f", value);
    return Raw(std::string_view(text.data(), static_cast<std::size_t>(std::max(n, 0))));
  }
  // "%05u" as the report prints a message's number.
  Page& FiveDigits(std::uint32_t value) {
    std::array<char, 16> text{};
    const int n = std::snprintf(text.data(), text.size(), "%05u", value);
    return Raw(std::string_view(text.data(), static_cast<std::size_t>(std::max(n, 0))));
  }
  // "%02d" as the report prints a date part.
  Page& TwoDigits(std::int64_t value) {
    if (value >= 0 && value < 10) html_ += '0';
    return Number(value);
  }

  // The page whole, made without a sink.
  [[nodiscard]] std::string Take() { return std::move(html_); }
  // The rest of a page written to its sink.
  void Finish() {
    if (!html_.empty()) out_->Write(html_);
    html_.clear();
  }

 private:
  // The bytes a sink is handed at a time, or a little more.
  static constexpr std::size_t kPiece = std::size_t{1} << 15;

  Page& Spill() {
    if (out_ != nullptr && html_.size() >= kPiece) {
      out_->Write(html_);
      html_.clear();
    }
    return *this;
  }

  io::ByteSink* out_ = nullptr;  // none: the page is kept whole
  std::string html_;
  ShiftJisDecoder decoder_;
};

// Whether a poster is named by the User-ID alone: when the handle is blank
// or the ID itself, as every handle is under pseudonyms.
[[nodiscard]] bool IdAlone(std::string_view id, std::string_view handle) noexcept;

// A poster as the page names one: the handle with the User-ID beside it,
// or the ID alone (IdAlone). `tag` is what holds the ID: "span" in the
// page's text, "tspan" in a chart's.
void Poster(Page& page, std::string_view id, std::string_view handle, std::string_view tag = "span");
void Poster(Page& page, const UserRow& user, std::string_view tag = "span");
// The same as plain text, for a tooltip: "handle (ID)".
void PlainPoster(Page& page, const UserRow& user);

}  // namespace zunkaro::html
