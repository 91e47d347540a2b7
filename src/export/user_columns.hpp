// The columns of a ranking, one row each: every per-user figure and the two
// texts that name a user, with its key in JSON and CSV, its heading, its
// class on the page, where its value is read from, and which tables show
// it. The CSV, JSON and HTML printers, the window's ranking and its person
// view read them from here, and a UserRow is filled from here in one place;
// the text report keeps its own fixed line (write_report.cpp), and its flag
// here only says which columns that line holds.
//
// A new figure is its field in UserTally (or the people tables), its
// enumerator and its row here; the static_asserts below say when the two
// lists disagree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "people/people_tally.hpp"
#include "tally/user_tally.hpp"

namespace zunkaro {

enum class UserColumn : std::uint8_t {
  kRank,  // competition rank by characters, the report's order
  kUserId,
  kHandle,
  kChars,
  kPosts,
  kPostRank,
  kAverage,
  kAverageRank,
  kTopicsStarted,
  kReplies,
  kCount  // not a column
};

inline constexpr std::size_t kUserColumnCount = static_cast<std::size_t>(UserColumn::kCount);

// What a column holds: a user's text (Shift-JIS, from the log), a rank
// (the smaller the better: the first click on it puts the smallest first),
// or a figure (the largest first).
enum class ColumnKind : std::uint8_t { kText, kRank, kFigure };

// What a user's figures are read from: their tally, their rank by
// characters in the result, and their share of the topics (null when the
// people tables were not counted, or the user has none).
struct UserFacts {
  const UserTally& Tally;
  std::int64_t Rank = 0;
  const PeopleTally::TopicShare* Topics = nullptr;
};

// Where each table shows the column: the text report's fixed line, the
// page's ranking table, the window's ranking table, the person view's
// ranks of each year. JSON and CSV hold every column.
enum ShownIn : std::uint8_t {
  kInReport = 1U << 0U,
  kInPage = 1U << 1U,
  kInWindow = 1U << 2U,
  kInPerson = 1U << 3U,
};

struct UserColumnSpec {
  UserColumn Id;
  std::string_view Key;      // JSON's and CSV's, ASCII
  std::string_view Heading;  // the page's and the window's, UTF-8
  std::string_view Class;    // the class of its <col> on the page
  ColumnKind Kind;
  std::uint8_t Shown;        // ShownIn bits
  // Its value; null for a text, which the row holds as text.
  std::int64_t (*Read)(const UserFacts&);

  [[nodiscard]] constexpr bool In(ShownIn where) const noexcept { return (Shown & where) != 0; }
  [[nodiscard]] constexpr bool Text() const noexcept { return Kind == ColumnKind::kText; }
};

inline constexpr auto kUserColumns = std::to_array<UserColumnSpec>({
    {UserColumn::kRank, "rank", "\xE6\x96\x87\xE5\xAD\x97\xE6\x95\xB0\xE9\xA0\x86\xE4\xBD\x8D",  // 文字数順位
     "rank", ColumnKind::kRank, kInReport | kInPage | kInWindow | kInPerson,
     [](const UserFacts& u) -> std::int64_t { return u.Rank; }},
    {UserColumn::kUserId, "user_id", "User-ID", "id", ColumnKind::kText, kInReport | kInPage | kInWindow, nullptr},
    {UserColumn::kHandle, "handle", "\xE3\x83\x8F\xE3\x83\xB3\xE3\x83\x89\xE3\x83\xAB",  // ハンドル
     "handle", ColumnKind::kText, kInReport | kInPage | kInWindow, nullptr},
    {UserColumn::kChars, "chars", "\xE7\x99\xBA\xE8\xA8\x80\xE6\x96\x87\xE5\xAD\x97\xE6\x95\xB0",  // 発言文字数
     "chars", ColumnKind::kFigure, kInReport | kInPage | kInWindow | kInPerson,
     [](const UserFacts& u) -> std::int64_t { return u.Tally.CharCount; }},
    {UserColumn::kPosts, "posts", "\xE7\x99\xBA\xE8\xA8\x80\xE6\x95\xB0",  // 発言数
     "posts", ColumnKind::kFigure, kInReport | kInPage | kInWindow | kInPerson,
     [](const UserFacts& u) -> std::int64_t { return u.Tally.PostCount; }},
    {UserColumn::kPostRank, "post_rank", "\xE7\x99\xBA\xE8\xA8\x80\xE6\x95\xB0\xE9\xA0\x86\xE4\xBD\x8D",  // 発言数順位
     "rank", ColumnKind::kRank, kInReport | kInPage | kInWindow | kInPerson,
     [](const UserFacts& u) -> std::int64_t { return u.Tally.PostRank; }},
    {UserColumn::kAverage, "average", "\xE5\xB9\xB3\xE5\x9D\x87\xE6\x96\x87\xE5\xAD\x97\xE6\x95\xB0",  // 平均文字数
     "average", ColumnKind::kFigure, kInReport | kInPage | kInWindow,
     [](const UserFacts& u) -> std::int64_t { return u.Tally.AverageChars; }},
    {UserColumn::kAverageRank, "average_rank", "\xE5\xB9\xB3\xE5\x9D\x87\xE9\xA0\x86\xE4\xBD\x8D",  // 平均順位
     "rank", ColumnKind::kRank, kInReport | kInPage | kInWindow,
     [](const UserFacts& u) -> std::int64_t { return u.Tally.AverageRank; }},
    {UserColumn::kTopicsStarted, "topics_started", "\xE8\xA9\xB1\xE9\xA1\x8C\xE3\x82\x92\xE9\x96\x8B\xE5\xA7\x8B",  // 話題を開始
     "topics", ColumnKind::kFigure, 0,
     [](const UserFacts& u) -> std::int64_t { return u.Topics != nullptr ? u.Topics->Started : 0; }},
    {UserColumn::kReplies, "replies", "\xE8\xBF\x94\xE4\xBF\xA1",  // 返信
     "replies", ColumnKind::kFigure, 0,
     [](const UserFacts& u) -> std::int64_t { return u.Topics != nullptr ? u.Topics->Replies : 0; }},
});

// Every enumerator has its row, in the enumeration's order; a figure has a
// way to be read and a text none.
static_assert(kUserColumns.size() == kUserColumnCount, "a UserColumn without its row in kUserColumns");
static_assert(
    [] {
      for (std::size_t i = 0; i < kUserColumns.size(); ++i) {
        const UserColumnSpec& column = kUserColumns[i];
        if (static_cast<std::size_t>(column.Id) != i || column.Key.empty() || column.Heading.empty() ||
            column.Class.empty() || (column.Read == nullptr) != column.Text()) {
          return false;
        }
      }
      return true;
    }(),
    "kUserColumns is out of the order of UserColumn, or a row lacks a key, heading, class or reader");

[[nodiscard]] constexpr const UserColumnSpec& SpecOf(UserColumn column) noexcept {
  return kUserColumns[static_cast<std::size_t>(column)];
}

// A user's figures, by UserColumn; a text column's slot stays 0.
using UserFigures = std::array<std::int64_t, kUserColumnCount>;

}  // namespace zunkaro
