// The main window: the report view, the menu and the file dialogs, the
// analysis state of the current log, the commands of the menu, and the
// status line of what the reading found.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/export_file.hpp"
#include "app/result_views.hpp"
#include "app/window_settings.hpp"
#include "export/result_view.hpp"
#include "history/history_tally.hpp"
#include "calendar/period.hpp"
#include "log/message_record.hpp"
#include "run/reading_summary.hpp"
#include "ui/application.hpp"
#include "ui/file_dialog.hpp"
#include "ui/form.hpp"
#include "ui/menu.hpp"
#include "ui/text_view.hpp"

class QAction;
class QCloseEvent;
class QComboBox;
class QDateEdit;
class QPushButton;
class QTabWidget;
class QLabel;
class QStatusBar;
class QToolButton;

namespace zunkaro {

class HistoryView;
class MessagesView;
struct MessageShelf;
class PersonView;
class ResultTable;
class RunWatch;
struct RunOutcome;

class TForm1 : public ui::Form {
 public:
  // Builds the form from its description (main_form_description.cpp).
  explicit TForm1(ui::Application& owner);

  // The components, made by the description and owned by the form.
  ui::MainMenu* MainMenu1 = nullptr;
  ui::MenuItem* F1 = nullptr;
  ui::MenuItem* KO1 = nullptr;
  ui::MenuItem* KD1 = nullptr;  // open a folder
  ui::MenuItem* KR1 = nullptr;  // the recent logs
  ui::MenuItem* KS1 = nullptr;
  ui::MenuItem* KE1 = nullptr;  // export
  ui::MenuItem* N1 = nullptr;
  ui::MenuItem* KX1 = nullptr;
  ui::MenuItem* H1 = nullptr;
  ui::MenuItem* KA1 = nullptr;
  ui::MenuItem* KC1 = nullptr;
  ui::OpenDialog* OpenDialog1 = nullptr;
  ui::FolderDialog* FolderDialog1 = nullptr;
  ui::SaveDialog* SaveDialog1 = nullptr;
  ui::SaveDialog* ExportDialog1 = nullptr;
  ui::MenuItem* KK1 = nullptr;
  ui::MenuItem* N3 = nullptr;
  ui::MenuItem* V1 = nullptr;   // the view menu
  ui::MenuItem* KU1 = nullptr;  // count each repeated message once, and read again
  ui::MenuItem* KP1 = nullptr;  // show every User-ID and handle as its pseudonym
  // The period shown, in two boxes: 全期間 or a year (and the range read),
  // then 年全体 or a month of that year; the dates of the period chosen, or
  // a range typed, read again behind the progress dialog.
  QComboBox* Period1 = nullptr;
  QComboBox* Month1 = nullptr;
  QDateEdit* Since1 = nullptr;
  QDateEdit* Until1 = nullptr;
  QPushButton* ReadRange1 = nullptr;
  // The views of the result shown, one tab each: 順位表, レポート (Memo1),
  // 人物, 話題, 参加, 推移 (the page's charts of the period shown), 発言
  // (the period's messages, searched: Find1 goes to its search box).
  QTabWidget* Tabs1 = nullptr;
  ResultTable* Ranking1 = nullptr;
  ui::TextView* Memo1 = nullptr;
  PersonView* Person1 = nullptr;
  ResultTable* Topics1 = nullptr;
  ResultTable* Activity1 = nullptr;
  HistoryView* History1 = nullptr;
  // 言葉: the period's words (a double click lists the messages that hold
  // one in 発言) and faces.
  ResultTable* Words1 = nullptr;
  ResultTable* Faces1 = nullptr;
  MessagesView* Messages1 = nullptr;
  QAction* Find1 = nullptr;
  // The zoom of the report view: keys only, no menu item.
  QAction* ZoomIn1 = nullptr;
  QAction* ZoomOut1 = nullptr;
  QAction* ZoomReset1 = nullptr;
  // The status line: what the reading found, and a button that lists the
  // lines that look like headers but are none.
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusText1 = nullptr;
  QToolButton* NearMiss1 = nullptr;

  // What the report shown counts: the figures of the run's result (all 0
  // when there is no report).
  MessageRecord LongestMessage{};
  std::int64_t MessageCount = 0;  // messages found, of every kind
  std::int64_t UserCount = 0;
  std::int64_t SysopDeletedCount = 0;
  std::int64_t PostTotal = 0;     // ordinary and SYSOP-deleted messages
  std::int64_t CharTotal = 0;

  // The commands; none of them looks at the sender.
  void KA1Click(QObject* Sender);  // the version message
  void KO1Click(QObject* Sender);  // open a log (or several) and show its report
  void KD1Click(QObject* Sender);  // open a folder, as the command reads one
  void KS1Click(QObject* Sender);  // save the report
  void KE1Click(QObject* Sender);  // export the figures as HTML, CSV or JSON Lines
  void KU1Click(QObject* Sender);  // repeated messages counted once or not: read again
  void KP1Click(QObject* Sender);  // pseudonyms shown or not, the key asked for once
  [[noreturn]] void KX1Click(QObject* Sender);  // end the program at once, exit code 0

  // The open-log command on `log`, as if it had been chosen in the open
  // dialog (which offers it again next time): a log named on the command line.
  void OpenLog(const std::filesystem::path& log);
  // The open command on `logs`, as if chosen in the open dialog: one log as
  // OpenLog, several as one merged report. The recent logs, a drop and the
  // command line come this way.
  void OpenLogs(const std::vector<std::filesystem::path>& logs);
  // The same, then the messages of `range` only, as `zunkaro-report
  // --since --until` counts them (an open range: all of them).
  void OpenLogs(const std::vector<std::filesystem::path>& logs, const DateRange& range);

  // Shows `period` (as choosing it in Period1 and Month1 does): the whole
  // (none), a year or a month, at once from the tallies made. A period the
  // logs have no message in is none to choose: nothing changes.
  void ChoosePeriod(std::optional<Period> period);
  // Reads the logs shown again for the messages of `range` and shows them;
  // a cancel keeps the view and the period as they were.
  void ReadRange(const DateRange& range);
  // Opens the person of row `row` of the ranking (in the order of the
  // report) in the 人物 tab.
  void OpenPerson(int row);
  // 発言 with the messages of the person open (ReadPerson), their longest
  // (OpenLongest), or of the topic of row `row` of 話題 (ReadTopic).
  // OpenMessage: 発言 with that one message of the period, the longest of
  // 人物 or of レポート.
  void ReadPerson();
  void OpenLongest();
  void OpenMessage(const MessageRecord& message);
  void ReadTopic(int row);
  // 発言 with the messages that hold the word of row `row` (a source row)
  // of `table` (言葉, or the person's words) by the word rule, the word
  // marked.
  void ReadWord(const ResultTable& table, int row);

  // The period shown: none for the whole (or the range read).
  [[nodiscard]] const std::optional<Period>& PeriodShown() const noexcept { return period_; }
  // The range read, open when none is.
  [[nodiscard]] const DateRange& RangeShown() const noexcept { return range_; }
  // The view of the result shown, with the IDs and handles of the log
  // (the tables show their pseudonyms when KP1 is checked).
  [[nodiscard]] const ResultView& ShownView() const noexcept { return shownView_; }
  // Repeated messages found by the last reading, and in how many logs.
  [[nodiscard]] std::int64_t Repeats() const noexcept { return repeats_; }

  // Reads and writes the settings in `file` from now on: the window's
  // place, the zoom and the recent logs are taken from it at once.
  void UseSettings(const QString& file);
  // The settings as they stand now.
  [[nodiscard]] WindowSettings CurrentSettings() const;

  // The views of the result, in the order of their tabs.
  [[nodiscard]] const std::vector<std::unique_ptr<ResultPane>>& Views() const noexcept { return views_; }
  // Adds `view` as the last tab, under `caption`: it is shown every result
  // from now on, and cleared with the others.
  void AddView(std::unique_ptr<ResultPane> view, const QString& caption);

  // Whether logs are being read (behind the progress dialog).
  [[nodiscard]] bool Reading() const noexcept { return reading_; }

  // What the last reading found, as the status line shows it.
  [[nodiscard]] const ReadingSummary& Summary() const noexcept { return summary_; }
  // The logs of the report shown, in order; none when there is no report.
  [[nodiscard]] const std::vector<std::filesystem::path>& OpenLogsShown() const noexcept {
    return shown_;
  }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateComponents();
  // The open-log command once the dialog has a file: caption, view, report.
  void OpenChosenLog();
  // Reads `logs` (files, folders, archives) as one forum and shows its
  // report, behind the progress dialog; a cancel leaves everything as it was.
  void OpenNamed(const std::vector<std::filesystem::path>& logs);
  // The report is shown (or there was nothing to rank): status line, recent logs.
  void Opened(std::vector<std::filesystem::path> logs, ReadingSummary summary, bool report);
  void ShowStatus();
  // The figures of the report shown, in the members that hold them.
  void ShowFigures();
  void ShowNearMisses();
  // Runs `work` behind the progress dialog; false when it was cancelled.
  [[nodiscard]] bool RunWatched(const std::shared_ptr<RunWatch>& watch, std::function<void()> work);
  // A reading's ranked tally, with the logs that gave it a message and the
  // message numbers each skipped (RunOutcome::MergedLogs, MergedSkipped).
  struct ReadTally {
    HistoryTally History;
    std::vector<std::string> Logs;
    std::vector<std::int64_t> Skipped;
    std::uint64_t Number = 0;  // ShownResult::Reading
    std::shared_ptr<const MessageShelf> Messages;  // every message read, with its text
    // The words and faces of the whole read and of its years and months.
    std::shared_ptr<const words::WordTallies> Words;
  };
  // The tally of `outcome`, numbered as the next reading.
  [[nodiscard]] ReadTally TallyRead(RunOutcome& outcome);
  // The reading the result shown comes from: the range read, or the whole.
  [[nodiscard]] const ReadTally& ShownRead() const;
  [[nodiscard]] const HistoryTally& ShownHistory() const { return ShownRead().History; }
  // The tally of the result shown: the whole of ShownHistory, or a period of it.
  [[nodiscard]] const ForumTally& ShownTally() const;
  // Hands `use` the result shown as the printers take it, named as the
  // command names it, on a `page` or not: of ShownRead, or of `read`, a
  // reading of the logs shown.
  void WithShown(bool page, const std::function<void(const ResultSource&)>& use) const;
  void WithRead(const ReadTally& read, bool page, const std::function<void(const ResultSource&)>& use) const;
  // The label of the period shown ("1997", "1997-03", "1996-04-01〜1997-03-31");
  // empty for the whole.
  [[nodiscard]] std::string PeriodLabel(bool forFileName) const;
  // Shows the result of the period chosen: report, tables, charts, caption, status.
  void ShowResult();
  // The years of the result in Period1, the whole chosen.
  void FillPeriods();
  // Row `row` chosen in Period1 (the whole or a year, shown whole) or in
  // Month1 (the year's whole or a month).
  void YearChosen(int row);
  void MonthChosen(int row);
  // The boxes of the period show the one shown: its year (or the range
  // read), the months of that year, and its dates.
  void FollowPeriod();
  void ClearResult();
  void RebuildRecentMenu();
  void StoreSettings();
  // Writes the figures shown to `target`, as the command prints them; a
  // year or a month is read again for it. False when that was cancelled.
  [[nodiscard]] bool ExportShown(const ExportTarget& target, const Publishing& publishing);
  // What an export of `format` publishes: a page asks for its title and
  // the key of its pseudonyms (none: cancelled); the others show the
  // pseudonyms the views show.
  [[nodiscard]] std::optional<Publishing> PublishingFor(ExportFormat format);
  // Asks for the key of the pseudonyms; false when cancelled or left empty.
  [[nodiscard]] bool AskKey();
  // The pseudonyms the views show; null: the IDs and handles of the log.
  [[nodiscard]] const Pseudonyms* ShownPseudonyms() const noexcept { return shownPseudonyms_.get(); }
  // The save and export dialogs offer a name made from the logs shown.
  void ProposeNames();

  std::vector<std::filesystem::path> shown_;  // the logs the report comes from
  std::vector<std::filesystem::path> opened_; // the logs opened last, report or not: never written over
  std::optional<ReadTally> merged_;           // their ranked tally
  std::optional<ReadTally> ranged_;           // the tally of range_, when one was read
  DateRange range_;                           // open: none read
  std::optional<Period> period_;              // the year or month shown; none: the whole
  ResultView shownView_;                      // of the result shown
  ResultView shownAs_;                        // as the tables show it: with pseudonyms while KP1 is checked
  std::int64_t repeats_ = 0;                  // RunOutcome::RepeatedMessages
  std::size_t logsWithRepeats_ = 0;
  bool oneLog_ = false;                       // one log, shown under its path
  bool reading_ = false;
  std::uint64_t readings_ = 0;                // the readings made, to number them
  bool incomplete_ = false;                   // an input of the report shown was left out
  std::vector<std::unique_ptr<ResultPane>> views_;
  QString searchSaid_;                        // what 発言 said of its list, for the status line
  std::string personId_;                      // the person open in 人物: their real User-ID
  std::optional<MessageRecord> personLongest_;
  ReadingSummary summary_;
  std::vector<std::string> closeCalls_;       // "LOG: why", in Japanese, for the status line
  std::optional<QString> settingsFile_;       // none: --no-settings
  WindowSettings settings_;
  // The page's title and the key of the pseudonyms, for this run only: the
  // key is never written to the settings.
  QString title_;
  QString key_;
  std::shared_ptr<const Pseudonyms> shownPseudonyms_;  // of key_, while KP1 is checked
};

// The logs by their file names, as an archive is named: "a.log + b.log" for
// up to three, "5 logs: a.log … e.log" beyond.
[[nodiscard]] std::string ShortNameOf(const std::vector<std::filesystem::path>& logs);

// The one main form, made at start-up.
extern TForm1* Form1;

}  // namespace zunkaro
