/*
 * Builds the rows that one result shows of the words, faces or user-words table and writes them
 * out as fixed-width text lines. WordTableOf reads the word tallies for the result's period,
 * applies the row or user limit, and replaces IDs and handles with pseudonyms when the result has
 * them. WriteWordTable then lays those rows out under a heading. It reads Users for user-words and
 * Rows for the other tables, so both calls need the same table.
 */
#include "export/word_tables.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "export/line_format.hpp"
#include "export/pseudonyms.hpp"
#include "export/table_text.hpp"
#include "messages/message_text.hpp"

namespace zunkaro {
namespace {

using namespace table_text;

// Column widths, in bytes as the report counts them.
constexpr std::size_t kCountWidth = 9;
// Each width equals its heading's length ("messages" 8, "posters" 7, "kind" 4), so these headings
// fill their columns exactly; "count" and "score" sit right-aligned in 9.
constexpr std::size_t kMessagesWidth = 8;
constexpr std::size_t kPostersWidth = 7;
constexpr std::size_t kKindWidth = 4;
constexpr std::size_t kScoreWidth = 9;

}  // namespace

WordTableRows WordTableOf(const ResultSource& result, Table table, std::int32_t top) {
  WordTableRows rows;
  // A result without word tallies yields empty rows, which WriteWordTable prints as a heading
  // alone.
  if (result.Words == nullptr) return rows;
  const words::WordTallies& tallies = *result.Words;
  // A period whose messages hold no word has no scope: its users have none.
  static const words::WordScope kNone;
  const words::WordScope* const found = tallies.Scope(result.Of);
  const words::WordScope* const scope = found != nullptr ? found : &kNone;
  // The handles are passed on only with pseudonyms, so the tallies can leave out words that match
  // them.
  const words::LeftOut* const leftOut = result.Pseudonymize != nullptr ? &tallies.Handles() : nullptr;
  // A top of 0 gives kWordRowsShown (100) and a top of 20 gives 20; user-words ignores this and
  // limits users instead.
  const std::size_t shown = static_cast<std::size_t>(top == 0 ? kWordRowsShown : top);
  switch (table) {
    case Table::kFaces:
      rows.Rows = tallies.FaceRows(*scope, shown);
      break;
    case Table::kUserWords: {
      // The users of the ranking, the first `top` of them.
      std::span<const UserTally* const> users = result.Report.Users;
      // A top of 0, or one not below the user count, keeps every user; with 5 users and top 3,
      // only the first three are kept.
      if (top != 0 && static_cast<std::size_t>(top) < users.size()) users = users.first(static_cast<std::size_t>(top));
      std::vector<std::string_view> ids;
      ids.reserve(users.size());
      for (const UserTally* user : users) ids.push_back(View(user->UserId));
      // The loop below indexes own alongside users, so it relies on one list per ID, in the order
      // of ids.
      std::vector<std::vector<words::UserWordRow>> own = tallies.UserWordRows(*scope, ids, leftOut);
      for (std::size_t i = 0; i < users.size(); ++i) {
        UserWordsRow& row = rows.Users.emplace_back();
        // With pseudonyms the handle column repeats the ID's pseudonym, so no real handle is
        // printed.
        if (result.Pseudonymize != nullptr) {
          row.UserId = result.Pseudonymize->Of(ids[i]);
          row.Handle = row.UserId;
        } else {
          row.UserId = std::string(ids[i]);
          row.Handle = std::string(KeptTitle(std::string_view(users[i]->Handle.data(), kHandleBytes)));
        }
        row.Words = std::move(own[i]);
      }
      break;
    }
    default:
      rows.Rows = tallies.WordRows(*scope, shown, leftOut);
      break;
  }
  return rows;
}

std::string ScoreText(double score) {
  std::array<char, 64> text{};
  // A non-finite score prints as 0.000 and 12.3456 prints as 12.346; a failed snprintf gives an
  // empty string.
  const int n = std::snprintf(text.data(), text.size(), "%.3f", std::isfinite(score) ? score : 0.0);
  return std::string(text.data(), static_cast<std::size_t>(n > 0 ? n : 0));
}

void WriteWordTable(const WordTableRows& rows, Table table, LineList& lines) {
  LineFormat line;
  if (table == Table::kUserWords) {
    line.Left("user_id", kIdWidth).Text(kGap).Left("handle", kHandleWidth).Text(kGap);
    line.Right("count", kCountWidth).Text(kGap).Right("score", kScoreWidth).Text(kGap).Text("word");
    Head(lines, line.View());
    for (const UserWordsRow& user : rows.Users) {
      // A user with no words gets no line at all, not even the ID.
      bool first = true;
      for (const words::UserWordRow& word : user.Words) {
        line.Clear();
        // The ID and handle on the user's first line only.
        line.Left(first ? std::string_view(user.UserId) : std::string_view(), kIdWidth).Text(kGap);
        line.Left(first ? std::string_view(user.Handle) : std::string_view(), kHandleWidth).Text(kGap);
        line.Number(word.Count, kCountWidth).Text(kGap).Right(ScoreText(word.Score), kScoreWidth).Text(kGap);
        lines.AddWithText(line.View(), word.Word);
        first = false;
      }
    }
    return;
  }
  const bool faces = table == Table::kFaces;
  if (faces) line.Left("kind", kKindWidth).Text(kGap);
  line.Right("count", kCountWidth).Text(kGap).Right("messages", kMessagesWidth).Text(kGap);
  line.Right("posters", kPostersWidth).Text(kGap).Text(faces ? "face" : "word");
  Head(lines, line.View());
  for (const words::WordRow& row : rows.Rows) {
    line.Clear();
    if (faces) line.Left(words::FaceKindName(row.Kind), kKindWidth).Text(kGap);
    line.Number(row.Count, kCountWidth).Text(kGap).Number(row.Messages, kMessagesWidth).Text(kGap);
    line.Number(row.Posters, kPostersWidth).Text(kGap);
    lines.AddWithText(line.View(), row.Text);
  }
}

}  // namespace zunkaro
