#include "export/people_tables.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "export/line_format.hpp"
#include "export/table_text.hpp"

namespace zunkaro {
namespace {

using namespace table_text;

// Column widths, in bytes as the report counts them (a Shift-JIS
// double-byte character is two, as it is two columns wide).
constexpr std::size_t kDateWidth = 10;
constexpr std::size_t kPostsWidth = 7;
constexpr std::size_t kUsersWidth = 6;
constexpr std::size_t kCharsWidth = 9;
constexpr std::size_t kPeriodWidth = 8;
constexpr std::size_t kCountWidth = 7;
constexpr std::size_t kReturningWidth = 9;
constexpr std::size_t kFractionWidth = 5;

// A line without the spaces an empty last column leaves at its end. A
// trailing space byte is never half of a Shift-JIS character, whose second
// byte is 0x40 or above.
[[nodiscard]] std::string_view Trimmed(std::string_view line) noexcept {
  const std::size_t end = line.find_last_not_of(' ');
  return line.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

}  // namespace

std::string DayText(const std::optional<RealDate>& date) {
  if (!date) return {};
  return IsoDate(*date);
}

std::string FractionText(double value) {
  std::array<char, 32> text{};
  const int n = std::snprintf(text.data(), text.size(), "%.3f", std::isfinite(value) ? value : 0.0);
  return std::string(text.data(), static_cast<std::size_t>(n > 0 ? n : 0));
}

void WriteHandlesTable(const ResultView& view, LineList& lines) {
  LineFormat line;
  line.Left("user_id", kIdWidth).Text(kGap).Left("handle", kHandleWidth).Text(kGap);
  line.Right("posts", kPostsWidth).Text(kGap).Left("first", kDateWidth).Text(kGap).Text("last");
  Head(lines, line.View());
  for (const HandleRow& row : view.Handles) {
    bool first = true;
    for (const HandleUse& use : row.Handles) {
      line.Clear();
      // The ID on the user's first line only.
      line.Left(first ? std::string_view(row.UserId) : std::string_view(), kIdWidth).Text(kGap);
      line.Left(use.Handle, kHandleWidth).Text(kGap).Number(use.Posts, kPostsWidth).Text(kGap);
      line.Left(DayText(use.First), kDateWidth).Text(kGap).Text(DayText(use.Last));
      lines.Add(Trimmed(line.View()));
      first = false;
    }
  }
}

void WriteTopicsTable(const ResultView& view, LineList& lines) {
  LineFormat line;
  line.Right("posts", kPostsWidth).Text(kGap).Right("users", kUsersWidth).Text(kGap);
  line.Right("chars", kCharsWidth).Text(kGap).Left("first", kDateWidth).Text(kGap);
  line.Left("last", kDateWidth).Text(kGap).Left("starter", kIdWidth).Text(kGap);
  line.Left("handle", kHandleWidth).Text(kGap).Text("topic");
  Head(lines, line.View());
  std::string text;
  for (const TopicRow& topic : view.Topics) {
    line.Clear();
    line.Number(topic.Posts, kPostsWidth).Text(kGap).Number(topic.Participants, kUsersWidth).Text(kGap);
    line.Number(topic.Chars, kCharsWidth).Text(kGap).Left(DayText(topic.First), kDateWidth).Text(kGap);
    line.Left(DayText(topic.Last), kDateWidth).Text(kGap).Left(topic.StarterId, kIdWidth).Text(kGap);
    line.Left(topic.StarterHandle, kHandleWidth).Text(kGap);
    // The title goes on outside the line's fixed buffer: it has no bound.
    text.assign(line.View());
    text += topic.Topic;
    lines.Add(Trimmed(text));
  }
}

void WriteActivityHead(LineList& lines) {
  LineFormat line;
  line.Left("period", kPeriodWidth).Text(kGap).Right("active", kCountWidth).Text(kGap);
  line.Right("new", kCountWidth).Text(kGap).Right("returning", kReturningWidth).Text(kGap);
  line.Right("lapsed", kCountWidth).Text(kGap).Right("top10", kFractionWidth).Text(kGap);
  line.Right("gini", kFractionWidth);
  Head(lines, line.View());
}

void WriteActivityRow(const ResultView& view, LineList& lines) {
  if (!view.Activity) return;
  const ActivityRow& a = *view.Activity;
  LineFormat line;
  line.Left(view.Of ? view.Of->Label() : std::string("-"), kPeriodWidth).Text(kGap);
  line.Number(a.Active, kCountWidth).Text(kGap).Number(a.New, kCountWidth).Text(kGap);
  line.Number(a.Returning, kReturningWidth).Text(kGap).Number(a.Lapsed, kCountWidth).Text(kGap);
  line.Right(FractionText(a.Top10Share), kFractionWidth).Text(kGap);
  line.Right(FractionText(a.Gini), kFractionWidth);
  lines.Add(line.View());
}

}  // namespace zunkaro
