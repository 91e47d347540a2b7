// The topic of a message: its title with the reply marks taken off, so that
// "Re: 新年会" and "Ｒｅ[2]：新年会" answer "新年会". Titles are Shift-JIS
// bytes as read (TitleOf).
#pragma once

#include <string_view>

namespace zunkaro {

// The topic key of `title`, a part of it:
// - leading spaces, ASCII and full-width, are taken off;
// - then, again and again, one leading reply mark and the spaces after it.
//   A reply mark is "Re", "RE" or "re" (or the same in full-width letters),
//   then optionally "^N", "[N]" or "(N)" with N ASCII digits, then ":" or
//   ">" or a full-width "：";
// - trailing spaces, ASCII and full-width, are taken off.
// Empty when nothing is left: such a message has no topic.
[[nodiscard]] std::string_view TopicKey(std::string_view title) noexcept;

}  // namespace zunkaro
