// Every exporter over the analysis of any file: the JSON parses and, like
// the CSV and the page, is valid UTF-8; the page holds no markup of the log's,
// neither in the page of the whole log with its years and months (leaders,
// rank movement) nor in the page of its years (--by=year), cut by --top.
// Then the log's periods, by year or by month, in the other formats: they
// share out every message, and the report shows at most the --top lines.
// Every people table, in every format and on the page, over the log's own
// tables and over tables made of the input's bytes (handles, topics):
// JSON that parses, a line or row for each entry, and text that stays text;
// the same with the IDs and handles shown as pseudonyms (--pseudonymize).
// The log given twice with each message counted once (--unique) has the
// report and the people tables of the log given once.
// The tables of words and faces, whole and by year, in every format and
// with pseudonyms: JSON that parses, text and CSV that stay UTF-8, rows in
// their order with figures that agree (count >= messages >= posters >= 1),
// no word longer than 64 characters, no handle among the pseudonymous
// words; and the same tables of the log given twice, counted once.
#include <sys/mman.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "memory_file.hpp"
#include "core/log_tally.hpp"
#include "export/csv_export.hpp"
#include "export/html_export.hpp"
#include "export/json_export.hpp"
#include "export/message_listing.hpp"
#include "export/people_tables.hpp"
#include "export/pseudonyms.hpp"
#include "export/result_view.hpp"
#include "run/run.hpp"
#include "encoding/utf8.hpp"
#include "history/history_tally.hpp"
#include "io/byte_sink.hpp"
#include "export/write_report.hpp"
#include "export/word_tables.hpp"
#include "run/run_results.hpp"
#include "words/word_tally.hpp"

namespace {


void MustBeUtf8(const std::string& text) {
  if (zunkaro::ValidUtf8(text) != text) std::abort();
}

// Each line parses as JSON (the parser refuses bytes that are not UTF-8).
void MustBeJsonLines(const std::string& text) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) std::abort();
    if (!nlohmann::json::accept(text.substr(start, end - start))) std::abort();
    start = end + 1;
  }
}

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Every tag of `page` is one of ours: whatever the log held became text.
void MustBeOurMarkup(const std::string& page) {
  static constexpr std::string_view kOurs[] = {
      "!DOCTYPE", "html", "head", "meta", "title", "style", "body", "header", "p", "nav", "ol", "ul",
      "li", "a", "h1", "h2", "h3", "section", "div", "span", "details", "summary", "table", "colgroup",
      "col", "thead", "tbody", "tr", "th", "td", "dl", "dt", "dd", "figure", "figcaption", "svg",
      "rect", "text", "line", "polyline", "circle", "script", "h4", "tspan"};
  const std::size_t script = page.find("<script>");
  for (std::size_t at = page.find('<'); at < script; at = page.find('<', at + 1)) {
    std::size_t name = at + 1 + (page[at + 1] == '/' ? 1 : 0);
    const std::size_t end = page.find_first_of(" >\n", name);
    if (end == std::string::npos) std::abort();
    bool ours = false;
    for (const std::string_view tag : kOurs) ours = ours || std::string_view(page).substr(name, end - name) == tag;
    if (!ours) std::abort();
  }
}

// The log at `path` as the run reads it: tallied by `plan` with its
// messages kept, and ranked; none when it holds no message.
std::optional<zunkaro::LogTally> Tallied(const std::filesystem::path& path, const zunkaro::HistoryPlan& plan) {
  zunkaro::LogTally log = zunkaro::TallyLog(zunkaro::LogInput::File(path), plan, zunkaro::KeepMessages::kYes);
  if (log.Counts.All == 0) return std::nullopt;
  log.History.Rank();
  return log;
}

// The pages of the log's history: the whole with its years and months, and
// its years one by one, the tables cut to `top` rows.
void HistoryPages(const std::filesystem::path& path, std::int32_t top) {
  using zunkaro::HistoryPlan;
  const std::optional<zunkaro::LogTally> history = Tallied(
      path, HistoryPlan{.Split = zunkaro::By::kNone, .Range = {}, .YearsAndMonths = true, .Times = zunkaro::PostTimes::kCounted});
  zunkaro::ResultSource whole = zunkaro::SourceOf(*history, "log\xff.log");
  whole.History = &history->History;
  const std::vector<zunkaro::ResultView> views{zunkaro::ViewOf(whole, {.Times = true, .Top = top})};
  const std::string page = zunkaro::HtmlPage(views);
  MustBeUtf8(page);
  MustBeOurMarkup(page);
  // The years and months with only the users the page shows, and the page
  // written in pieces: the same bytes.
  const std::vector<zunkaro::ResultView> shown{
      zunkaro::ViewOf(whole, {.Times = true, .Top = top, .OfPeriods = zunkaro::kPagePeriodUsers})};
  zunkaro::io::StringSink written;
  zunkaro::WriteHtmlPage(shown, written);
  if (written.bytes() != page) std::abort();

  const std::optional<zunkaro::LogTally> years = Tallied(
      path, HistoryPlan{.Split = zunkaro::By::kYear, .Range = {}, .YearsAndMonths = false, .Times = zunkaro::PostTimes::kCounted});
  std::vector<zunkaro::ResultView> periods;
  std::size_t rows = 0;
  for (const auto& period : years->History.Periods().Periods()) {
    zunkaro::ResultSource source = zunkaro::SourceOf(period.Tally);
    source.Log = "log\xff.log";
    source.Of = period.Of;
    periods.push_back(zunkaro::ViewOf(source, {.Times = true, .Top = top}));
    rows += std::min(periods.back().Users.size(), static_cast<std::size_t>(top));
  }
  const std::string byYear = zunkaro::HtmlPage(periods);
  MustBeUtf8(byYear);
  MustBeOurMarkup(byYear);
  if (Count(byYear, "<tr data-order") != rows) std::abort();
}

// `view` with people tables made of `bytes`: each user a second handle
// cut from them, a topic for each of their lines, an activity whose
// fractions they choose, and the months of the first users.
zunkaro::ResultView WithPeopleOf(zunkaro::ResultView view, std::string_view bytes) {
  std::size_t at = 0;
  const auto piece = [&bytes, &at](std::size_t most) {
    const std::string_view cut = bytes.substr(std::min(at, bytes.size()), most);
    at += cut.size();
    if (at >= bytes.size()) at = 0;
    return std::string(cut);
  };
  view.Handles.clear();
  for (const zunkaro::UserRow& user : view.Users) {
    view.Handles.push_back(zunkaro::HandleRow{
        user.UserId,
        {zunkaro::HandleUse{user.Handle, user[zunkaro::UserColumn::kPosts], zunkaro::RealDate{1997, 1, 1}, std::nullopt},
         zunkaro::HandleUse{piece(16), 1, std::nullopt, zunkaro::RealDate{2069, 12, 31}}}});
  }
  view.Topics.clear();
  for (std::size_t start = 0; start < bytes.size() && view.Topics.size() < 200;) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    const std::string_view line = bytes.substr(start, end - start);
    view.Topics.push_back(zunkaro::TopicRow{std::string(line), piece(8), piece(16),
                                            static_cast<std::int64_t>(line.size()), 1, -1, std::nullopt,
                                            zunkaro::RealDate{1970, 1, 1}});
    start = end + 1;
  }
  const double fraction = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) / 255.0;
  view.Activity = zunkaro::ActivityRow{.Active = static_cast<std::int64_t>(view.Users.size()), .New = 1,
                                       .Returning = -1, .Lapsed = 0, .Top10Share = fraction, .Gini = 1 - fraction};
  view.CardMonths.clear();
  for (std::size_t i = 0; i < std::min<std::size_t>(view.Users.size(), 10); ++i) {
    view.CardMonths.push_back({zunkaro::MonthPosts{zunkaro::Period::Month(1970 + static_cast<int>(i), 1), 1},
                               zunkaro::MonthPosts{zunkaro::Period(), 5},
                               zunkaro::MonthPosts{zunkaro::Period::Month(2069, 12), 1 + static_cast<int>(i)}});
  }
  // Years for the chart of the new and the returning, the unknown one last.
  for (const zunkaro::Period& of : {zunkaro::Period::Year(1997), zunkaro::Period()}) {
    zunkaro::ResultView& year = view.Years.emplace_back();
    year.Of = of;
  }
  for (std::vector<zunkaro::ResultView>* periods : {&view.Years, &view.Months}) {
    for (zunkaro::ResultView& period : *periods) period.Activity = view.Activity;
  }
  return view;
}

// Every table of `view` in every format: the JSON parses with a line per
// user, topic or activity, the CSV is UTF-8, the text a line per handle or
// topic after its head; the page holds only our markup, and the same once
// what it keeps of the view is kept.
void EveryTable(const zunkaro::ResultView& view) {
  using zunkaro::Table;
  std::size_t uses = 0;
  for (const zunkaro::HandleRow& row : view.Handles) uses += row.Handles.size();
  for (const Table table : {Table::kUsers, Table::kHandles, Table::kTopics, Table::kActivity}) {
    const std::string json = zunkaro::TableJsonLines(view, table);
    MustBeJsonLines(json);
    const std::size_t objects = table == Table::kUsers     ? 1
                                : table == Table::kHandles ? view.Handles.size()
                                : table == Table::kTopics  ? view.Topics.size()
                                                           : (view.Activity ? 1 : 0);
    if (Count(json, "\n") != objects) std::abort();
    for (const bool periods : {false, true}) {
      const zunkaro::CsvForm form{.Periods = periods, .ShiftJis = false};
      MustBeUtf8(zunkaro::TableCsvHeader(table, form) + zunkaro::TableCsvRows(view, table, form));
      (void)zunkaro::TableCsvRows(view, table, {.Periods = periods, .ShiftJis = true});
    }
  }
  zunkaro::StringLines handles;
  zunkaro::WriteHandlesTable(view, handles);
  zunkaro::StringLines topics;
  zunkaro::WriteTopicsTable(view, topics);
  zunkaro::StringLines activity;
  zunkaro::WriteActivityRow(view, activity);
  if (handles.lines().size() != uses + 2 || topics.lines().size() != view.Topics.size() + 2 ||
      activity.lines().size() != (view.Activity ? 1U : 0U)) {
    std::abort();
  }
  const std::string page = zunkaro::HtmlPage({&view, 1});
  MustBeUtf8(page);
  MustBeOurMarkup(page);
  zunkaro::ResultView kept = view;
  zunkaro::KeepWhatThePageShows(kept);
  if (zunkaro::HtmlPage({&kept, 1}) != page) std::abort();
}

// What a run tells of nothing: only its outcome is read.
class Quiet final : public zunkaro::RunEvents {
 public:
  void LogDone(zunkaro::LogResult& /*log*/) override {}
  void LogFailed(const zunkaro::InputNote& /*failure*/) override {}
};

// The report and the people tables of a merged run, as text.
std::string MergedTables(const zunkaro::RunOutcome& outcome) {
  if (!outcome.Merged) std::abort();
  zunkaro::ResultSource source = zunkaro::SourceOf(outcome.Merged->Whole());
  zunkaro::SetPeople(source, *outcome.Merged, std::nullopt);
  const zunkaro::ResultView view = zunkaro::ViewOf(source, {.People = true, .Cards = 10});
  zunkaro::StringLines lines;
  zunkaro::WriteReport(source.Report, lines);
  zunkaro::WriteHandlesTable(view, lines);
  zunkaro::WriteTopicsTable(view, lines);
  zunkaro::WriteActivityRow(view, lines);
  std::string text;
  for (const std::string& line : lines.lines()) text += line + "\n";
  return text + zunkaro::TableJsonLines(view, zunkaro::Table::kUsers);
}

// The log given once and twice, each message counted once.
void GivenTwiceCountedOnce(const std::filesystem::path& path, const zunkaro::HistoryPlan& plan) {
  zunkaro::RunPlan run{.Names = {path.string()}, .Rules = {}, .Forced = {}, .History = plan, .Merge = true,
                       .Messages = zunkaro::KeepMessages::kNo, .Threads = 1, .Unique = true};
  Quiet quiet;
  const std::string once = MergedTables(zunkaro::Run(run, quiet));
  run.Names.push_back(path.string());
  const zunkaro::RunOutcome twice = zunkaro::Run(run, quiet);
  if (MergedTables(twice) != once || twice.LogsWithRepeats == 0) std::abort();
}

// Characters of UTF-8 text: its bytes that begin one.
std::size_t CodePoints(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Every word table of every result of a merged run with words, in every
// format, checked; all of them as one text, to compare runs.
std::string WordTables(const zunkaro::RunOutcome& outcome, std::int32_t top) {
  if (!outcome.Merged || !outcome.MergedWords) std::abort();
  static const zunkaro::Pseudonyms pseudonyms("fuzz key");
  const zunkaro::words::LeftOut& handles = outcome.MergedWords->Handles();
  std::string all;
  for (const std::optional<zunkaro::Period> period : {std::optional<zunkaro::Period>(), std::optional<zunkaro::Period>(zunkaro::Period::Year(1997))}) {
    zunkaro::ResultSource source = zunkaro::SourceOf(outcome.Merged->Whole());
    source.Log = "log\xff.log";
    source.Of = period;
    source.Words = &*outcome.MergedWords;
    for (const zunkaro::Table table : {zunkaro::Table::kWords, zunkaro::Table::kUserWords, zunkaro::Table::kFaces}) {
      for (const bool pseudonymous : {false, true}) {
        source.Pseudonymize = pseudonymous ? &pseudonyms : nullptr;
        const zunkaro::WordTableRows rows = zunkaro::WordTableOf(source, table, top);
        const std::size_t most = static_cast<std::size_t>(top == 0 ? zunkaro::kWordRowsShown : top);
        if (rows.Rows.size() > most) std::abort();
        for (std::size_t i = 0; i < rows.Rows.size(); ++i) {
          const zunkaro::words::WordRow& row = rows.Rows[i];
          if (row.Posters < 1 || row.Messages < row.Posters || row.Count < row.Messages) std::abort();
          if (table == zunkaro::Table::kWords && zunkaro::ValidUtf8(row.Text) != row.Text) std::abort();
          if (table == zunkaro::Table::kWords && CodePoints(row.Text) > 64) std::abort();
          if (pseudonymous && table == zunkaro::Table::kWords && handles.contains(row.Text)) std::abort();
          if (i > 0 && rows.Rows[i - 1].Count < row.Count) std::abort();
        }
        for (const zunkaro::UserWordsRow& user : rows.Users) {
          if (user.Words.size() > zunkaro::words::kUserWordsShown) std::abort();
          for (std::size_t i = 0; i < user.Words.size(); ++i) {
            if (user.Words[i].Count < 2 || !(user.Words[i].Score >= 0)) std::abort();
            if (i > 0 && user.Words[i - 1].Score < user.Words[i].Score) std::abort();
          }
        }
        const std::string json = zunkaro::WordJsonLines(source, table, top);
        MustBeJsonLines(json);
        MustBeUtf8(zunkaro::WordCsvRows(source, table, top, {.Periods = true}));
        zunkaro::StringLines lines;
        zunkaro::WriteWordTable(rows, table, lines);
        all += json;
      }
    }
  }
  return all;
}

// The word tables of the log, and of the log given twice counted once.
void WordsGivenTwiceCountedOnce(const std::filesystem::path& path, std::int32_t top) {
  zunkaro::RunPlan run{.Names = {path.string()}, .Rules = {}, .Forced = {}, .History = {}, .Merge = true,
                       .Messages = zunkaro::KeepMessages::kNo, .Threads = 1, .Unique = true,
                       .Words = zunkaro::words::WordPlan{.Split = zunkaro::words::WordSplit::kRuns, .Whole = true,
                                                         .Years = true, .Months = false}};
  Quiet quiet;
  const std::string once = WordTables(zunkaro::Run(run, quiet), top);
  run.Names.push_back(path.string());
  if (WordTables(zunkaro::Run(run, quiet), top) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MemoryFile file({reinterpret_cast<const char*>(data), size});
  const zunkaro::HistoryPlan people{
      .Split = zunkaro::By::kNone, .Range = {}, .YearsAndMonths = false, .Times = zunkaro::PostTimes::kCounted,
      .People = zunkaro::PeoplePlan{.Handles = true, .Topics = true, .Activity = true, .Months = true}};
  const std::optional<zunkaro::LogTally> log = Tallied(file.Path(), people);
  if (!log) return 0;
  // A log name that is not UTF-8 too.
  const zunkaro::ResultView view = zunkaro::ViewOf(
      zunkaro::SourceOf(*log, "log\xff.log"), {.Messages = true, .Times = true, .People = true, .Cards = 10});
  if (view.Handles.size() != view.Users.size()) std::abort();
  EveryTable(view);
  EveryTable(WithPeopleOf(view, {reinterpret_cast<const char*>(data), size}));
  static const zunkaro::Pseudonyms pseudonyms("fuzz key");
  zunkaro::ResultSource pseudonymous = zunkaro::SourceOf(*log, "log.log");
  pseudonymous.Pseudonymize = &pseudonyms;
  const zunkaro::ResultView named =
      zunkaro::ViewOf(pseudonymous, {.Messages = true, .Times = true, .People = true, .Cards = 10});
  // Every figure as it was; only the names changed.
  if (named.Users.size() != view.Users.size() || named.Topics.size() != view.Topics.size()) std::abort();
  for (std::size_t i = 0; i < view.Users.size(); ++i) {
    if (named.Users[i].Figures != view.Users[i].Figures) std::abort();
  }
  EveryTable(named);
  GivenTwiceCountedOnce(file.Path(), people);
  WordsGivenTwiceCountedOnce(file.Path(), size > 2 ? data[2] % 4 : 0);

  MustBeJsonLines(zunkaro::JsonLine(view));
  const std::string messages = zunkaro::MessageJsonLines(view);
  MustBeJsonLines(messages);
  if (Count(messages, "\n") != view.Messages.size()) std::abort();
  MustBeUtf8(zunkaro::CsvRows(view));
  MustBeUtf8(zunkaro::MessageCsvRows(view));

  const std::string page = zunkaro::HtmlPage(std::vector<zunkaro::ResultView>{view});
  MustBeUtf8(page);
  // Our one script, and one body row per user: nothing of the log is markup.
  if (Count(page, "<script") != 1 || Count(page, "<tr data-order") != view.Users.size()) std::abort();
  MustBeOurMarkup(page);
  HistoryPages(file.Path(), static_cast<std::int32_t>(1 + size % 5));

  zunkaro::StringLines listing;
  zunkaro::WriteMessageListing(view, listing);
  if (listing.lines().size() != view.Messages.size() + 1) std::abort();

  // The periods, at a grain and with a --top taken from the log's first bytes.
  const zunkaro::By by = size > 0 && (data[0] & 1) != 0 ? zunkaro::By::kMonth : zunkaro::By::kYear;
  const std::int32_t top = size > 1 ? data[1] % 8 : 0;
  const std::optional<zunkaro::LogTally> split = Tallied(
      file.Path(), zunkaro::HistoryPlan{.Split = by, .Range = {}, .YearsAndMonths = false, .Times = zunkaro::PostTimes::kLeftOut});
  std::size_t listed = 0;
  for (const zunkaro::PeriodTallies::Entry& period : split->History.Periods().Periods()) {
    zunkaro::ResultSource source = zunkaro::SourceOf(period.Tally);
    source.Log = "log\xff.log";
    source.Of = period.Of;
    source.Messages = &*split->Messages;
    source.Only = zunkaro::MessageFilter{{}, by, period.Of};
    const zunkaro::ResultView part =
        zunkaro::ViewOf(source, zunkaro::ViewParts{.Messages = true, .Top = top});
    if (part.Messages.empty() || static_cast<std::int64_t>(part.Messages.size()) != period.Tally.MessageCount()) {
      std::abort();
    }
    listed += part.Messages.size();
    MustBeJsonLines(zunkaro::JsonLine(part));
    MustBeJsonLines(zunkaro::MessageJsonLines(part));
    MustBeUtf8(zunkaro::CsvRows(part, {.Periods = true}));
    zunkaro::ReportSource shownTop = source.Report;
    shownTop.Top = top;
    zunkaro::StringLines lines;
    zunkaro::WriteReport(shownTop, lines);
    const std::size_t shown =
        top == 0 ? part.Users.size() : std::min(part.Users.size(), static_cast<std::size_t>(top));
    if (lines.lines().size() != shown + 9 + (part.SysopDeleted != 0 ? 1 : 0)) std::abort();
  }
  if (listed != static_cast<std::size_t>(log->Counts.All)) std::abort();
  return 0;
}
