// The tables of words and faces (--table=words, user-words, faces): the
// rows a result shows, from its word tallies (ResultSource::Words), and
// the text form of each; JSON and CSV print the same rows
// (json_export.hpp, csv_export.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/printer.hpp"
#include "export/result_view.hpp"
#include "io/line_list.hpp"
#include "words/word_tally.hpp"

namespace zunkaro {

// The rows of the words and faces tables each period shows without --top.
inline constexpr std::int32_t kWordRowsShown = 100;

// A user's own words, as the user-words table shows them.
struct UserWordsRow {
  std::string UserId;  // Shift-JIS, or the pseudonym
  std::string Handle;  // Shift-JIS without its fill, or the ID's pseudonym
  std::vector<words::UserWordRow> Words;
};

// What one result shows of a word table.
struct WordTableRows {
  std::vector<words::WordRow> Rows;  // words or faces
  std::vector<UserWordsRow> Users;   // user-words
};

// The rows `result` shows of word table `table` with --top=`top` (0: the
// default): the first `top` rows of the words and faces, by default
// kWordRowsShown; the own words of the first `top` users of the ranking,
// by default all. With the result's pseudonyms, IDs and handles are
// pseudonyms and no word equal to a user's folded handle is shown.
[[nodiscard]] WordTableRows WordTableOf(const ResultSource& result, Table table, std::int32_t top);

// G² as printed: "%.3f".
[[nodiscard]] std::string ScoreText(double score);

// The table as text, headed by its JSON keys:
//       count  messages  posters  word
//   kind  count  messages  posters  face   (faces)
//   user_id   handle              count    score  word   (user-words, the ID
//   and handle on a user's first line)
void WriteWordTable(const WordTableRows& rows, Table table, LineList& lines);

}  // namespace zunkaro
