#include "export/page_text.hpp"

namespace zunkaro::html {

void Escape(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\t':
      case '\n': out += c; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          // A control character has no place in a page.
          out += "\xEF\xBF\xBD";
        } else {
          out += c;
        }
    }
  }
}

// Whether a poster is named by the User-ID alone: when the handle is blank
// or the ID itself, as every handle is under pseudonyms.
[[nodiscard]] bool IdAlone(std::string_view id, std::string_view handle) noexcept {
  return handle.empty() || handle == id;
}

// A poster as the page names one: the handle with the User-ID beside it,
// or the ID alone (IdAlone). `tag` is what holds the ID: "span" in the
// page's text, "tspan" in a chart's.
void Poster(Page& page, std::string_view id, std::string_view handle, std::string_view tag) {
  if (IdAlone(id, handle)) {
    page.Log(id);
    return;
  }
  page.Log(handle).Raw(" <").Raw(tag).Raw(" class=\"id\">").Log(id).Raw("</").Raw(tag).Raw(">");
}
void Poster(Page& page, const UserRow& user, std::string_view tag) {
  Poster(page, user.UserId, user.Handle, tag);
}
// The same as plain text, for a tooltip: "handle (ID)".
void PlainPoster(Page& page, const UserRow& user) {
  if (IdAlone(user.UserId, user.Handle)) {
    page.Log(user.UserId);
    return;
  }
  page.Log(user.Handle).Raw(" (").Log(user.UserId).Raw(")");
}

}  // namespace zunkaro::html
