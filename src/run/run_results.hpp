// The results of a run as both programs print them: the tallies of a
// history, named as the user named what was read, with what is known of the
// logs behind them (the logs of a merged run, the message numbers they
// skipped, the months without a message). The command prints them; the
// window shows and exports them; both make them here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/log_tally.hpp"
#include "export/printer.hpp"
#include "export/result_view.hpp"
#include "history/history_tally.hpp"
#include "calendar/period.hpp"

namespace zunkaro {

// What names the results of a history, and what is known of the logs
// behind them besides their tallies.
struct ResultNames {
  // A log's name as the run names it, or a merged run's (MergedName).
  std::string_view Name;
  // A merged run's logs, in order (RunOutcome::MergedLogs); empty for one log.
  std::span<const std::string> Logs;
  // The message numbers each of Logs skipped (RunOutcome::MergedSkipped),
  // or, for one log, its own once.
  std::span<const std::int64_t> Skipped;
  // One log's: its encoding as its reading found it, its messages when kept.
  Encoding LogEncoding = Encoding::kShiftJis;
  const LogMessages* Messages = nullptr;
  // The words and faces of the log or the merged run, when counted.
  const words::WordTallies* Words = nullptr;
};

// What a run's tallies count for results printed with `options`, split
// by `split` (By::kNone: one whole), of the messages of `range`: for the
// page, the rankings of each year and month of a whole and when the posts
// were made; the people tables the output shows.
[[nodiscard]] HistoryPlan PrintPlan(const PrintOptions& options, By split, const DateRange& range);

// The names of the results of one log read alone, named `name`, from its
// tally, which they refer to.
[[nodiscard]] ResultNames NamesOf(std::string_view name, const LogTally& log);

// The name of a merged run's results: `named`, the names the user gave, in
// order (each once with `unique`, as a name given again adds nothing but
// repeats), then by their file names alone on a page (PageName), as
// ArchiveName joins them (counting the logs in Japanese on a page).
[[nodiscard]] std::string MergedName(std::span<const std::string> named, bool unique, bool page);

// Whether period `part` lies within `period` (none: the whole): a month
// within its year, a period within itself; the unknown period holds only
// itself, and a month holds no year.
[[nodiscard]] bool Within(Period part, std::optional<Period> period) noexcept;

// The tally of `period` of ranked `history`: its whole (none), one of its
// years or months (YearsAndMonths), or a period of its split. Null when
// the history has no such period.
[[nodiscard]] const ForumTally* TallyOf(const HistoryTally& history, std::optional<Period> period);

// The years of `history` that hold a message, in order, the unknown
// period last when a message has no real date; the months of `year` that
// hold one, in order (none for the unknown period).
[[nodiscard]] std::vector<Period> YearsOf(const HistoryTally& history);
[[nodiscard]] std::vector<Period> MonthsOf(const HistoryTally& history, Period year);

// The days of `period` (none: the whole), as `--since` and `--until` take
// them, within the first and last post of `history` (KeepMonths) where
// they are known; open for the unknown period.
[[nodiscard]] DateRange DaysOf(const HistoryTally& history, std::optional<Period> period);

// The charts of `period` of `history` (kChartParts): the whole's years and
// months, or those of the year shown, a month's being its year's, as a
// single month has no months to compare; named by `pseudonyms` when set.
[[nodiscard]] ResultView ChartsOf(const HistoryTally& history, std::optional<Period> period,
                                  const Pseudonyms* pseudonyms);

// Who came and went in `history` (YearsAndMonths, people with Activity):
// the whole, then each year, then each month. It depends on no period
// shown: made once for a reading.
[[nodiscard]] std::vector<ResultView> ActivityOf(const HistoryTally& history);

// Hands `use` result `period` of ranked `history`: the whole (none), a
// period of its split, or one of its years and months. Nothing when the
// history has no such period.
void WithResult(const HistoryTally& history, std::optional<Period> period, const ResultNames& names,
                const std::function<void(const ResultSource&)>& use);

// Hands `use` each result of ranked `history`: the whole, or each period of
// its split, in order.
void EachResult(const HistoryTally& history, const ResultNames& names,
                const std::function<void(const ResultSource&)>& use);

}  // namespace zunkaro
