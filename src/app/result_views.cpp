/*
 * Each ResultPane forwards the shown result to its widget, built from the result's view, its
 * source, its history or its messages. Clear gives each widget an empty equivalent. ActivityPane
 * remembers the reading it last built, so it rebuilds only for a new reading. ReportPane keeps the
 * longest message so a double click can open it.
 */
#include "app/result_views.hpp"

#include "app/history_view.hpp"
#include "app/messages_view.hpp"
#include "app/person_view.hpp"
#include "app/result_tables.hpp"
#include "run/run_results.hpp"
#include "export/word_tables.hpp"
#include "export/write_report.hpp"
#include "ui/text_view.hpp"

#include <utility>

namespace zunkaro {

QWidget& TablePane::Page() noexcept { return table_; }
void TablePane::Show(const ShownResult& result) { table_.SetData(make_(result.View)); }
// Building from an empty ResultView keeps the headers and leaves no rows.
void TablePane::Clear() { table_.SetData(make_(ResultView{})); }

ReportPane::ReportPane(ui::TextView& memo, std::function<void(const MessageRecord&)> open)
    : memo_(memo), open_(std::move(open)) {
  // The callback reads longest_ at click time, so it opens the message from the most recent Show.
  memo_.OnOpenLine = [this] { open_(longest_); };
}

QWidget& ReportPane::Page() noexcept { return memo_; }
void ReportPane::Show(const ShownResult& result) {
  memo_.Lines().Clear();
  ShownReport kept;
  WriteReport(ShownReportOf(result.Source, 0, kept), memo_.Lines());
  // A message of no character is none: the report's line of zeros opens nothing.
  longest_ = *result.Source.Report.LongestMessage;
  if (longest_.CharCount > 0 && memo_.Lines().Count() >= kLongestLineFromEnd) {
    memo_.SetOpenableLine(memo_.Lines().Count() - kLongestLineFromEnd,
                          QString::fromUtf8("ダブルクリックでこの発言を開きます"));
  }
}
void ReportPane::Clear() { memo_.Lines().Clear(); }

// Each new result puts the person page back to its hint, because the person shown belonged to an
// earlier period.
void PersonPane::Show(const ShownResult& /*result*/) { person_.Show(std::nullopt); }
void PersonPane::Clear() { person_.Show(std::nullopt); }

QWidget& ActivityPane::Page() noexcept { return table_; }
void ActivityPane::Show(const ShownResult& result) {
  // The activity table depends only on the reading, so choosing another period of the same reading
  // changes nothing here.
  if (result.Reading == shown_) {
    return;
  }
  table_.SetData(ActivityTable(ActivityOf(result.History)));
  shown_ = result.Reading;
}
void ActivityPane::Clear() {
  table_.SetData(ActivityTable({}));
  // Resetting to 0 makes the next Show with a numbered reading build the table again.
  shown_ = 0;
}

QWidget& HistoryPane::Page() noexcept { return history_; }
void HistoryPane::Show(const ShownResult& result) {
  history_.Show(ChartsOf(result.History, result.Of, result.Source.Pseudonymize));
}
void HistoryPane::Clear() { history_.Clear(); }

void WordsPane::Show(const ShownResult& result) {
  words_.SetData(WordsTable(WordTableOf(result.Source, Table::kWords, 0).Rows));
  faces_.SetData(FacesTable(WordTableOf(result.Source, Table::kFaces, 0).Rows));
}
void WordsPane::Clear() {
  words_.SetData(WordsTable({}));
  faces_.SetData(FacesTable({}));
}

QWidget& MessagesPane::Page() noexcept { return messages_; }
void MessagesPane::Show(const ShownResult& result) {
  messages_.Show(result.Messages, result.Of, result.Source.Pseudonymize);
}
void MessagesPane::Clear() { messages_.Clear(); }

}  // namespace zunkaro
