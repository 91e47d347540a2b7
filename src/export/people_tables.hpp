// The people tables as text (--table): fixed-width lines in Shift-JIS like
// the report's, which the text printer gives in UTF-8 or as they are. Each
// table is a heading, a rule and its rows; a figure wider than its column
// is written whole, as the report writes it.
#pragma once

#include <optional>
#include <string>

#include "export/result_view.hpp"
#include "calendar/real_date.hpp"
#include "io/line_list.hpp"

namespace zunkaro {

// "1997-05-03"; empty for none.
[[nodiscard]] std::string DayText(const std::optional<RealDate>& date);
// A share or a coefficient to three decimals: "0.125". Anything that is no
// finite number is 0.
[[nodiscard]] std::string FractionText(double value);

// One line per handle of each user, the user's ID on its first:
//   user_id   handle              posts  first       last
//   -----------------------------------------------------
//   AAA00001  みかん                  3  1997-05-01  1997-05-03
//             mikan                   1  1997-06-01  1997-06-01
void WriteHandlesTable(const ResultView& view, LineList& lines);

// One line per topic, by posts, its title last:
//     posts   users      chars  first       last        starter   handle            topic
void WriteTopicsTable(const ResultView& view, LineList& lines);

// The activity's heading and rule, once per log; then one row per result
// that has an activity, named by its period's label, or "-" for a whole
// span:
//   period     active      new  returning   lapsed  top10   gini
//   ------------------------------------------------------------
//   1997           12       12          0        0  0.450  0.312
void WriteActivityHead(LineList& lines);
void WriteActivityRow(const ResultView& view, LineList& lines);

}  // namespace zunkaro
