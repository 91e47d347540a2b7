#include "app/main_form.hpp"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <filesystem>
#include <string>
#include <utility>

#include "app/export_file.hpp"
#include "app/history_view.hpp"
#include "app/messages_view.hpp"
#include "app/person_view.hpp"
#include "app/proposed_name.hpp"
#include "app/reading_progress.hpp"
#include "app/result_tables.hpp"
#include "app/window_words.hpp"
#include "io/output_error.hpp"
#include "run/run.hpp"
#include "run/run_results.hpp"
#include "core/version.hpp"
#include "encoding/shift_jis.hpp"
#include "people/topic_key.hpp"
#include "export/charts.hpp"
#include "export/pseudonyms.hpp"
#include "ui/error.hpp"
#include "ui/progress_dialog.hpp"
#include "ui/text.hpp"
#include "words/word_spans.hpp"
#include "words/word_tally.hpp"

namespace zunkaro {
namespace {

constexpr std::string_view kCaptionPrefix = "Zunkaro - ";
// The second line of the version message: "ﾌｫｰﾗﾑのﾛｸﾞから発言を集計します"
constexpr std::string_view kAboutLine =
    "\xcc\xab\xb0\xd7\xd1\x82\xcc\xdb\xb8\xde\x82\xa9\x82\xe7\x94\xad\x8c\xbe\x82\xf0\x8fW\x8cv"
    "\x82\xb5\x82\xdc\x82\xb7";

// The status line, in Shift-JIS.
// "発言 %1 (集計 %2, 発言者削除 %3, SYSOP削除 %4)"
constexpr std::string_view kMessagesField =
    "\x94\xad\x8c\xbe %1 (\x8fW\x8cv %2, \x94\xad\x8c\xbe\x8e\xd2\x8d\xed\x8f\x9c %3, "
    "SYSOP\x8d\xed\x8f\x9c %4)";
// "ﾕｰｻﾞｰ %1"
constexpr std::string_view kUsersField = "\xd5\xb0\xbb\xde\xb0 %1";
// "ﾛｸﾞ %1"
constexpr std::string_view kLogsField = "\xdb\xb8\xde %1";
// "見出しに似た行 %1"
constexpr std::string_view kNearMissField = "\x8c\xa9\x8fo\x82\xb5\x82\xc9\x8e\x97\x82\xbd\x8ds %1";
// "見出しに似ているが見出しでない行です。その発言は集計していません。"
constexpr std::string_view kNearMissHeading =
    "\x8c\xa9\x8fo\x82\xb5\x82\xc9\x8e\x97\x82\xc4\x82\xa2\x82\xe9\x82\xaa\x8c\xa9\x8fo\x82\xb5"
    "\x82\xc5\x82\xc8\x82\xa2\x8ds\x82\xc5\x82\xb7\x81" "B\x82\xbb\x82\xcc\x94\xad\x8c\xbe\x82\xcd"
    "\x8fW\x8cv\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B";
constexpr auto kFieldGap = "  ";
// "HTML ﾍﾟｰｼﾞをﾌﾞﾗｳｻﾞで開きますか?", the page's path on the next line.
constexpr std::string_view kOpenPage =
    "HTML \xcd\xdf\xb0\xbc\xde\x82\xf0\xcc\xde\xd7\xb3\xbb\xde\x82\xc5\x8aJ\x82\xab\x82\xdc\x82\xb7\x82\xa9?";
// The report saved is text.
constexpr std::string_view kReportExtension = ".txt";

// The error lines of the logs left out, as one message.
[[nodiscard]] std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += (text.empty() ? "" : "\n") + line;
  }
  return text;
}

}  // namespace

std::string ShortNameOf(const std::vector<std::filesystem::path>& logs) {
  std::vector<std::string> names;
  for (const std::filesystem::path& log : logs) {
    names.push_back(log.filename().string());
  }
  return ArchiveName(names);
}

TForm1* Form1 = nullptr;

TForm1::TForm1(ui::Application& owner) : ui::Form(owner) {
  CreateComponents();
  SetOnDrop([this](const std::vector<std::filesystem::path>& files) { OpenLogs(files); });
}

void TForm1::KO1Click(QObject* /*Sender*/) {
  if (!OpenDialog1->Execute()) {
    return;
  }
  // The row chosen is offered first next time, in this run and the next.
  StoreSettings();
  if (OpenDialog1->FileNames().size() > 1) {
    // A copy: the dialog offers the first of them next time.
    const std::vector<std::filesystem::path> chosen = OpenDialog1->FileNames();
    OpenNamed(chosen);
    return;
  }
  OpenChosenLog();
}

void TForm1::KD1Click(QObject* /*Sender*/) {
  if (FolderDialog1->Execute()) {
    OpenNamed({FolderDialog1->FileName()});
  }
}

void TForm1::OpenLog(const std::filesystem::path& log) {
  // The dialog gives a full path; so does a log named relative to here.
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(log, error);
  OpenDialog1->SetFileName(error ? log : std::move(full));
  OpenChosenLog();
}

void TForm1::OpenLogs(const std::vector<std::filesystem::path>& logs) {
  std::vector<std::filesystem::path> full;
  for (const std::filesystem::path& log : logs) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(log, error);
    full.push_back(error ? log : std::move(absolute));
  }
  if (!full.empty()) {
    OpenNamed(full);
  }
}

void TForm1::OpenChosenLog() { OpenNamed({OpenDialog1->FileName()}); }

namespace {

// What the window keeps of a run's events: what the reading found, the
// inputs that could not be read, and whether the logs were named (a folder,
// an archive or several logs: a merged report).
class WindowEvents final : public RunEvents {
 public:
  explicit WindowEvents(RunWatch& watch) : watch_(watch) {}

  void LogDone(LogResult& log) override {
    Summary.Add(log);
    // The messages themselves, for 発言; the tally goes on without them.
    if (log.Tally.Store) {
      Shelf->Logs.push_back(ShelvedLog{log.Name, std::move(*log.Tally.Store)});
      log.Tally.Store.reset();
    }
    Named = Named || log.Named;
    const InputNotes& input = log.Tally.Input;
    if (input.CloseCall && !input.Forced) {
      CloseCalls.push_back(log.Name + ": " + JapaneseCloseCall(input.Why));
    }
  }
  void LogFailed(const InputNote& failure) override {
    Failed.push_back(JapaneseFailure(failure.Name, failure.Reason));
  }
  void Progress(const RunProgress& progress) override { watch_.Publish(progress); }

  ReadingSummary Summary;
  std::shared_ptr<MessageShelf> Shelf = std::make_shared<MessageShelf>();
  std::vector<std::string> Failed;  // "LOG: 理由" for each input left out
  std::vector<std::string> CloseCalls;  // "LOG: why" for each log read as Shift-JIS by a close call
  bool Named = false;

  // Whether an input was left out, a log or an archive that could not be
  // read to its end: the report lacks what it held. (A member read all the
  // same, with a warning, is whole.)
  [[nodiscard]] bool Damaged() const noexcept { return !Failed.empty(); }

 private:
  RunWatch& watch_;
};

// Everything a reading on the worker uses, held by the worker too: a
// cancelled reading may be left to end on its own (ui::RunWithProgress).
struct WindowReading {
  explicit WindowReading(RunPlan plan) : Plan(std::move(plan)), Events(*Watch) {}

  // On the worker.
  void Read() { Outcome = Run(Plan, Events, Watch.get()); }
  // Whether the reading ended, rather than being cancelled.
  [[nodiscard]] bool Ended() const noexcept { return Outcome && !Outcome->Cancelled; }

  RunPlan Plan;
  std::shared_ptr<RunWatch> Watch = std::make_shared<RunWatch>();
  WindowEvents Events;
  std::optional<RunOutcome> Outcome;
};

// The window reads every log for the page's export too: each year's and
// month's rankings, and when the posts were made.
// Every month is kept, and the people of each year and month, so that any
// of them is shown at once; each person's longest message for the 人物 tab.
// The words and faces of the whole and of each year and month, as the
// window shows them; none finer.
constexpr words::WordPlan kWindowWords{.Split = words::WordSplit::kRuns, .Whole = true, .Years = true, .Months = true};
[[nodiscard]] HistoryPlan WindowPlan(const DateRange& range) noexcept {
  // The page's people too, so that its export needs no second reading.
  return HistoryPlan{
      .Split = By::kNone,
      .Range = range,
      .YearsAndMonths = true,
      .Times = PostTimes::kCounted,
      .People = PeoplePlan{.Handles = true, .Topics = true, .Activity = true, .Months = true, .Longest = true},
      .KeepMonths = true,
      .PeoplePerPeriod = true};
}

using ui::U;

// "1997-03-31", as the command takes a date.
[[nodiscard]] std::string DateText(const RealDate& date) {
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
  return text;
}

[[nodiscard]] std::string Utf8Of(const QString& text) { return text.toUtf8().toStdString(); }

// What the dialogs that ask for the key say of it.
[[nodiscard]] QString KeyWords() { return U("同じ鍵からは同じ仮名ができます。鍵は設定に保存しません。"); }

// The Period1 rows: the whole, a period by its key, the range read.
constexpr qint64 kWholeRow = -1;
constexpr qint64 kRangeRow = -2;

// Threads for the reading: every processor, and at least two, so that the
// progress is told while a long log is read.
[[nodiscard]] unsigned WindowThreads() noexcept {
  return std::max(2U, std::thread::hardware_concurrency());
}

// A reading of `logs` that counts what `plan` asks (WindowPlan, as the
// window reads them); `unique` counts each repeated message once; `text`
// keeps every message with its text, for 発言; `words` counts the words.
[[nodiscard]] std::shared_ptr<WindowReading> ReadingOf(const std::vector<std::filesystem::path>& logs,
                                                       const HistoryPlan& plan, bool unique, bool text,
                                                       std::optional<words::WordPlan> words) {
  std::vector<std::string> names;
  for (const std::filesystem::path& log : logs) {
    names.push_back(log.string());
  }
  return std::make_shared<WindowReading>(RunPlan{.Names = std::move(names),
                                                 .Rules = {},
                                                 .Forced = {},
                                                 .History = plan,
                                                 .Merge = true,
                                                 .Messages = KeepMessages::kNo,
                                                 .Text = text ? KeepText::kYes : KeepText::kNo,
                                                 .Threads = WindowThreads(),
                                                 .Unique = unique,
                                                 .Words = words});
}

}  // namespace

void TForm1::OpenNamed(const std::vector<std::filesystem::path>& logs) {
  const auto reading = ReadingOf(logs, WindowPlan({}), KU1->isChecked(), true, kWindowWords);
  if (!RunWatched(reading->Watch, [reading] { reading->Read(); }) || !reading->Ended()) {
    return;  // the report, the caption and the status stay those of before
  }
  RunOutcome& outcome = *reading->Outcome;
  WindowEvents& events = reading->Events;
  // One log, named as the user named it, is shown under its path; anything
  // else as a merged archive, under its short name.
  std::error_code notFolder;
  const bool oneLog =
      logs.size() == 1 && !events.Named && !std::filesystem::is_directory(logs.front(), notFolder);
  if (outcome.LogsRead == 0 && !oneLog) {
    // Not one log could be read: nothing to show in place of the report.
    throw ui::Error(Joined(events.Failed));
  }
  OpenDialog1->SetFileName(logs.front());
  SetCaption(ui::FromShiftJis(kCaptionPrefix) +
             (oneLog ? ui::FromPath(logs.front()) : QString::fromUtf8(ShortNameOf(logs))));
  oneLog_ = oneLog;
  shown_ = logs;
  ClearResult();
  summary_ = {};
  incomplete_ = events.Damaged();
  repeats_ = outcome.RepeatedMessages;
  logsWithRepeats_ = outcome.LogsWithRepeats;
  ShowFigures();
  if (outcome.LogsRead == 0) {
    // The one log could not be read: the view stays empty.
    shown_.clear();
    closeCalls_.clear();
    ShowStatus();
    throw ui::Error(Joined(events.Failed));
  }
  const HistoryTally& tally = *outcome.Merged;
  const bool report = tally.MessageCount() != 0;
  events.Summary.Users = static_cast<std::int64_t>(tally.Whole().Users().size());
  if (report) {
    merged_.emplace(TallyRead(outcome));
    merged_->Messages = std::move(events.Shelf);
  }
  closeCalls_ = std::move(events.CloseCalls);
  Opened(logs, std::move(events.Summary), report);
  FillPeriods();
  ShowResult();
  if (!report) {
    // Nothing to rank: the view stays empty.
    Owner().ShowMessage(kNoMessagesText);
  }
  if (!events.Failed.empty()) {
    throw ui::Error(Joined(events.Failed));
  }
}

void TForm1::ShowFigures() {
  const ForumTally* whole = merged_ ? &ShownTally() : nullptr;
  const bool all = !period_ && range_.IsOpen();
  LongestMessage = whole != nullptr ? whole->LongestMessage : MessageRecord{};
  MessageCount = whole == nullptr ? 0 : all ? summary_.Counts.All : whole->MessageCount();
  UserCount = whole != nullptr ? static_cast<std::int64_t>(whole->Users().size()) : 0;
  SysopDeletedCount = whole != nullptr ? whole->SysopDeletedCount : 0;
  PostTotal = whole != nullptr ? whole->PostTotal : 0;
  CharTotal = whole != nullptr ? whole->CharTotal : 0;
}

void TForm1::Opened(std::vector<std::filesystem::path> logs, ReadingSummary summary, bool report) {
  summary_ = std::move(summary);
  settings_.AddRecent(logs);
  opened_ = logs;
  shown_ = report ? std::move(logs) : std::vector<std::filesystem::path>{};
  KE1->setEnabled(report);
  ShowStatus();
  RebuildRecentMenu();
  StoreSettings();
}

void TForm1::ShowStatus() {
  const ReadingSummary& found = summary_;
  if (found.Logs == 0) {
    StatusText1->clear();
    NearMiss1->hide();
    return;
  }
  QStringList encodings;
  for (const Encoding encoding : found.Encodings) {
    QString name = QString::fromLatin1(EncodingName(encoding));
    // A close call is read as Shift-JIS: its name says so, the tip why.
    if (encoding == Encoding::kShiftJis && !closeCalls_.empty()) {
      name += QString::fromUtf8(CloseCallMark());
    }
    encodings << name;
  }
  QStringList fields;
  fields << encodings.join(QStringLiteral(", "));
  fields << ui::FromShiftJis(kMessagesField)
                .arg(found.Counts.All)
                .arg(found.Counts.Counted())
                .arg(found.Counts.PosterDeleted)
                .arg(found.Counts.SysopDeleted);
  fields << ui::FromShiftJis(kUsersField).arg(found.Users);
  if (shown_.size() > 1 || found.Logs > 1) {
    fields << ui::FromShiftJis(kLogsField).arg(found.Logs);
  }
  if (repeats_ != 0) {
    fields << (KU1->isChecked() ? U("重複 %1 (ﾛｸﾞ %2, 1回と数えた)") : U("重複 %1 (ﾛｸﾞ %2)"))
                  .arg(repeats_)
                  .arg(logsWithRepeats_);
  }
  QString line = fields.join(QString::fromLatin1(kFieldGap));
  if (merged_ && (period_ || !range_.IsOpen())) {
    // The period shown and what it counts, apart from the whole read.
    const ForumTally& tally = ShownTally();
    const QString period = U("%1: 発言 %2  ﾕｰｻﾞｰ %3")
                               .arg(QString::fromUtf8(PeriodLabel(false)))
                               .arg(tally.PostTotal)
                               .arg(tally.Users().size());
    line = period + U("  ／  全体: ") + line;
    fields.prepend(period);
  }
  if (!searchSaid_.isEmpty()) {
    // What 発言 lists, before the period it is of.
    line = searchSaid_ + U("  ／  ") + line;
    fields.prepend(searchSaid_);
  }
  if (incomplete_) {
    // First, where a narrow window still shows it.
    line = U("不完全: 読めなかった入力があります  ") + line;
    fields.prepend(U("不完全: 読めなかった入力があります"));
  }
  StatusText1->setText(line);
  // Cut at a narrow window's edge: the whole line, one field a line, on hover.
  QStringList tip = fields;
  for (const std::string& closeCall : closeCalls_) {
    tip << QString::fromUtf8(closeCall);
  }
  // The tip is plain text whatever a log's name holds.
  StatusText1->setToolTip(tip.join(QLatin1Char('\n')).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
  NearMiss1->setText(ui::FromShiftJis(kNearMissField).arg(found.NearMissCount));
  NearMiss1->setVisible(found.NearMissCount != 0);
}

void TForm1::ShowNearMisses() {
  Owner().ShowListing(kNearMissHeading, JapaneseNearMissListing(summary_, summary_.Logs > 1));
}

void TForm1::RebuildRecentMenu() {
  QMenu* menu = KR1->MakeSubmenu();
  // An item may be the one whose click is being handled: it goes later.
  for (QAction* old : menu->actions()) {
    menu->removeAction(old);
    old->deleteLater();
  }
  int number = 0;
  for (const RecentEntry& entry : settings_.Recent) {
    const QString name = entry.size() == 1 ? ui::FromPath(entry.front())
                                           : QString::fromUtf8(ShortNameOf(entry));
    // "&" in a name is text, not the mark of an access key.
    QString text = name;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* item = new QAction(QStringLiteral("&%1 ").arg(++number) + text, menu);
    connect(item, &QAction::triggered, this,
            [this, entry] { Owner().Guard([this, &entry] { OpenLogs(entry); }); });
    menu->addAction(item);
  }
  KR1->setEnabled(!settings_.Recent.empty());
}

void TForm1::UseSettings(const QString& file) {
  settingsFile_ = file;
  settings_ = LoadSettings(file);
  if (const std::optional<QRect>& place = settings_.Geometry) {
    SetBounds(place->x(), place->y(), place->width(), place->height());
  }
  Memo1->SetZoom(settings_.Zoom);
  if (settings_.OpenRow) OpenDialog1->SetFilterIndex(*settings_.OpenRow);
  RebuildRecentMenu();
}

WindowSettings TForm1::CurrentSettings() const {
  WindowSettings now = settings_;
  now.Geometry = isVisible() ? frameGeometry() : Bounds();
  now.Zoom = Memo1->Zoom();
  now.OpenRow = OpenDialog1->FilterIndex();
  return now;
}

void TForm1::StoreSettings() {
  if (settingsFile_) {
    SaveSettings(*settingsFile_, CurrentSettings());
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  StoreSettings();
  ui::Form::closeEvent(event);
}

void TForm1::ProposeNames() {
  const std::string period = PeriodLabel(true);
  SaveDialog1->SetFileName(ProposedFile(shown_, period, kReportExtension));
  ExportDialog1->SetFileName(ProposedFile(shown_, period, ExportExtension(ExportDialog1->FilterIndex())));
}

bool TForm1::ExportShown(const ExportTarget& target, const Publishing& publishing) {
  const auto write = [&](const ResultSource& result) { WriteExport(result, target, publishing, shown_); };
  const bool page = target.Format == ExportFormat::kHtml;
  if (!period_) {
    WithShown(page, write);
    return true;
  }
  // A year or a month as `zunkaro-report --by` prints it over its dates
  // (`--since` and `--until`), read again: when its posts were made and
  // the months without one are those of the period, which the window's
  // tallies of every period do not keep.
  PrintOptions options = PrintOptionsOf(target.Format, publishing);
  options.Periods = true;
  const By grain = period_->MonthOfYear() != 0 ? By::kMonth : By::kYear;
  DateRange dates;  // the messages without a real date: all of them, in the unknown period
  if (!period_->IsUnknown()) {
    dates = DateRange{ParseRangeDate(period_->Name(), RangeEnd::kStart), ParseRangeDate(period_->Name(), RangeEnd::kEnd)};
  }
  const auto reading = ReadingOf(shown_, PrintPlan(options, grain, dates), KU1->isChecked(), false, std::nullopt);
  if (!RunWatched(reading->Watch, [reading] { reading->Read(); }) || !reading->Ended()) {
    return false;  // nothing written
  }
  RunOutcome& outcome = *reading->Outcome;
  if (outcome.LogsRead == 0 || !outcome.Merged) {
    throw ui::Error(Joined(reading->Events.Failed));
  }
  WithRead(TallyRead(outcome), page, write);
  return true;
}

void TForm1::KS1Click(QObject* /*Sender*/) {
  if (!SaveDialog1->Execute()) {
    return;
  }
  RefuseOpenLog(SaveDialog1->FileName(), opened_);
  try {
    Memo1->Lines().SaveToFile(SaveDialog1->FileName());
  } catch (const io::OutputError& error) {
    throw ui::Error(OutputErrorText(error));
  }
}

std::optional<Publishing> TForm1::PublishingFor(ExportFormat format) {
  if (format != ExportFormat::kHtml) {
    // What the views show.
    return Publishing{.Title = {}, .Key = shownPseudonyms_ ? Utf8Of(key_) : std::string()};
  }
  const std::optional<std::vector<QString>> answer = Owner().AskFields(ui::FieldsRequest{
      .Caption = {},
      .Text = U("ページの見出しと、User-ID とハンドルを仮名にする鍵です。") + KeyWords() +
              U("話題の題名、発言の本文、ログのファイル名は仮名になりません。"),
      .Fields = {ui::TextField{.Label = U("見出し(&T)"), .Text = title_, .Secret = false},
                 ui::TextField{.Label = U("仮名の鍵(&K)"), .Text = key_, .Secret = true}},
      .Parent = nullptr});
  if (!answer) {
    return std::nullopt;
  }
  title_ = (*answer)[0];
  if ((*answer)[1] != key_) {
    // One key for the run: the views show the pseudonyms of the new one.
    key_ = (*answer)[1];
    if (shownPseudonyms_) {
      KP1->setChecked(!key_.isEmpty());
      KP1Click(nullptr);
    }
  }
  return Publishing{.Title = Utf8Of(title_), .Key = Utf8Of(key_)};
}

bool TForm1::AskKey() {
  const std::optional<std::vector<QString>> answer = Owner().AskFields(
      ui::FieldsRequest{.Caption = {},
                        .Text = U("User-ID とハンドルを仮名で表示する鍵です。") + KeyWords(),
                        .Fields = {ui::TextField{.Label = U("仮名の鍵(&K)"), .Text = key_, .Secret = true}},
                        .Parent = nullptr});
  if (!answer || answer->front().isEmpty()) {
    return false;
  }
  key_ = answer->front();
  return true;
}

void TForm1::KP1Click(QObject* /*Sender*/) {
  if (KP1->isChecked() && key_.isEmpty() && !AskKey()) {
    KP1->setChecked(false);
  }
  shownPseudonyms_ = KP1->isChecked() ? std::make_shared<const Pseudonyms>(Utf8Of(key_)) : nullptr;
  ShowResult();
}

void TForm1::KE1Click(QObject* /*Sender*/) {
  if (shown_.empty() || !ExportDialog1->Execute()) {
    return;
  }
  const ExportTarget written = ChooseExport(ExportDialog1->FileName(), ExportDialog1->FilterIndex());
  const std::optional<Publishing> publishing = PublishingFor(written.Format);
  if (!publishing) {
    return;  // nothing written
  }
  if (!ExportShown(written, *publishing) || written.Format != ExportFormat::kHtml) {
    return;
  }
  // The page is best read in a browser: offered, never forced.
  std::error_code error;
  std::filesystem::path page = std::filesystem::absolute(written.File, error);
  if (error) {
    page = written.File;
  }
  if (Owner().Ask(ui::FromShiftJis(kOpenPage) + QLatin1Char('\n') + ui::FromPath(page))) {
    Owner().OpenUrl(QUrl::fromLocalFile(ui::FromPath(page)));
  }
}

void TForm1::KA1Click(QObject* /*Sender*/) {
  std::string message(kVersionLineShiftJis);
  message += '\n';
  message += kAboutLine;
  Owner().ShowMessage(message);
}

void TForm1::KX1Click(QObject* /*Sender*/) {
  StoreSettings();
  // At once, through the C runtime: no close event, no prompt.
  std::exit(EXIT_SUCCESS);
}

bool TForm1::RunWatched(const std::shared_ptr<RunWatch>& watch, std::function<void()> work) {
  reading_ = true;
  const struct Done {
    bool& Reading;
    ~Done() { Reading = false; }
  } done{reading_};
  ReadingProgress progress(watch);
  return ui::RunWithProgress(*this, progress, std::move(work)) == ui::Finished::kDone;
}

void TForm1::OpenLogs(const std::vector<std::filesystem::path>& logs, const DateRange& range) {
  OpenLogs(logs);
  if (!range.IsOpen() && merged_) {
    ReadRange(range);
  }
}

TForm1::ReadTally TForm1::TallyRead(RunOutcome& outcome) {
  return ReadTally{.History = std::move(*outcome.Merged),
                   .Logs = std::move(outcome.MergedLogs),
                   .Skipped = std::move(outcome.MergedSkipped),
                   .Number = ++readings_,
                   .Messages = nullptr,
                   .Words = outcome.MergedWords
                                ? std::make_shared<const words::WordTallies>(std::move(*outcome.MergedWords))
                                : nullptr};
}

const TForm1::ReadTally& TForm1::ShownRead() const { return ranged_ ? *ranged_ : *merged_; }

const ForumTally& TForm1::ShownTally() const {
  const ForumTally* tally = TallyOf(ShownHistory(), period_);
  return tally != nullptr ? *tally : ShownHistory().Whole();
}

void TForm1::WithShown(bool page, const std::function<void(const ResultSource&)>& use) const {
  WithRead(ShownRead(), page, use);
}

void TForm1::WithRead(const ReadTally& read, bool page, const std::function<void(const ResultSource&)>& use) const {
  // One log as the command reads it alone, under its path; anything else
  // as `zunkaro-report --merge` names it on a page, with the logs it read;
  // elsewhere by the file names of what was opened.
  std::string name;
  ResultNames names{.Name = {}, .Logs = read.Logs, .Skipped = read.Skipped};
  if (oneLog_) {
    name = shown_.front().string();
    names.Logs = {};
    if (!summary_.Encodings.empty()) names.LogEncoding = summary_.Encodings.front();
  } else {
    std::vector<std::string> named;
    for (const std::filesystem::path& log : shown_) named.push_back(log.string());
    name = page ? MergedName(named, KU1->isChecked(), true) : ShortNameOf(shown_);
  }
  names.Name = name;
  names.Words = read.Words.get();
  WithResult(read.History, period_, names, use);
}

std::string TForm1::PeriodLabel(bool forFileName) const {
  if (period_) {
    return forFileName ? period_->Name() : ShiftJisDecoder().ToUtf8(period_->Label());
  }
  if (range_.IsOpen()) {
    return {};
  }
  const std::string since = range_.Since ? DateText(*range_.Since) : std::string();
  const std::string until = range_.Until ? DateText(*range_.Until) : std::string();
  return since + (forFileName ? "_" : "\xe3\x80\x9c") + until;  // "〜"
}

void TForm1::ClearResult() {
  merged_.reset();
  ranged_.reset();
  range_ = {};
  period_.reset();
  shownView_ = {};
  shownAs_ = {};
  for (const std::unique_ptr<ResultPane>& view : views_) view->Clear();
  Period1->clear();
  Period1->setEnabled(false);
  Month1->clear();
  Month1->setEnabled(false);
  ReadRange1->setEnabled(false);
}

void TForm1::AddView(std::unique_ptr<ResultPane> view, const QString& caption) {
  Tabs1->addTab(&view->Page(), caption);
  views_.push_back(std::move(view));
}

void TForm1::FillPeriods() {
  Period1->clear();
  if (!merged_) {
    return;
  }
  Period1->addItem(U("全期間"), kWholeRow);
  for (const Period year : YearsOf(merged_->History)) {
    Period1->addItem(ui::FromShiftJis(year.Label()), static_cast<qint64>(year.Key()));
  }
  Period1->setEnabled(true);
  ReadRange1->setEnabled(true);
  FollowPeriod();
}

void TForm1::FollowPeriod() {
  if (!merged_) {
    return;
  }
  // The year box: the year shown, the month's year, the range read, or the whole.
  std::optional<Period> year = period_;
  if (year && year->MonthOfYear() != 0) year = Period::Year(year->FullYear());
  const qint64 yearRow = !range_.IsOpen() ? kRangeRow : year ? static_cast<qint64>(year->Key()) : kWholeRow;
  Period1->setCurrentIndex(Period1->findData(yearRow));
  // The month box: 年全体, then the months of that year that hold a message.
  Month1->clear();
  if (year && range_.IsOpen()) {
    Month1->addItem(U("年全体"), kWholeRow);
    for (const Period month : MonthsOf(merged_->History, *year)) {
      Month1->addItem(U("%1月").arg(month.MonthOfYear()), static_cast<qint64>(month.Key()));
    }
    Month1->setCurrentIndex(period_ != year ? Month1->findData(static_cast<qint64>(period_->Key())) : 0);
  }
  Month1->setEnabled(Month1->count() > 1);
  // The dates: the period's days within the posts; the range read as typed.
  if (range_.IsOpen()) {
    const DateRange days = DaysOf(merged_->History, period_);
    if (days.Since) Since1->setDate(QDate(days.Since->Year, days.Since->Month, days.Since->Day));
    if (days.Until) Until1->setDate(QDate(days.Until->Year, days.Until->Month, days.Until->Day));
  }
}

void TForm1::YearChosen(int row) {
  const qint64 key = Period1->itemData(row).toLongLong();
  if (key != kRangeRow) {  // the range read is shown already
    ChoosePeriod(key == kWholeRow ? std::nullopt : std::optional(Period::FromKey(static_cast<std::uint32_t>(key))));
  }
}

void TForm1::MonthChosen(int row) {
  const qint64 key = Month1->itemData(row).toLongLong();
  const qint64 year = Period1->currentData().toLongLong();
  if (year >= 0) {
    ChoosePeriod(Period::FromKey(static_cast<std::uint32_t>(key == kWholeRow ? year : key)));
  }
}

void TForm1::ChoosePeriod(std::optional<Period> period) {
  if (!merged_ || (period && TallyOf(merged_->History, period) == nullptr)) {
    return;
  }
  // A year or a month comes from the whole's tallies: the range read goes.
  ranged_.reset();
  range_ = {};
  if (const int at = Period1->findData(kRangeRow); at >= 0) {
    Period1->removeItem(at);
  }
  period_ = period;
  FollowPeriod();
  ShowResult();
}

void TForm1::ReadRange(const DateRange& range) {
  if (!merged_ || shown_.empty()) {
    return;
  }
  if (range.IsBackwards()) {
    throw ui::Error(Utf8Of(U("範囲の始め %1 が終わり %2 より後です。")
                               .arg(QString::fromStdString(DateText(*range.Since)),
                                    QString::fromStdString(DateText(*range.Until)))));
  }
  const auto reading = ReadingOf(shown_, WindowPlan(range), KU1->isChecked(), true, kWindowWords);
  if (!RunWatched(reading->Watch, [reading] { reading->Read(); }) || !reading->Ended()) {
    return;  // the view and the period stay as they were
  }
  RunOutcome& outcome = *reading->Outcome;
  if (outcome.LogsRead == 0 || !outcome.Merged) {
    throw ui::Error(Joined(reading->Events.Failed));
  }
  if (outcome.Merged->MessageCount() == 0) {
    // As the command says of a range without a message; the view stays.
    Owner().ShowMessage(kNoMessagesText);
    return;
  }
  incomplete_ = incomplete_ || reading->Events.Damaged();
  ranged_.emplace(TallyRead(outcome));
  ranged_->Messages = std::move(reading->Events.Shelf);
  range_ = range;
  period_.reset();
  if (const int at = Period1->findData(kRangeRow); at >= 0) {
    Period1->removeItem(at);
  }
  Period1->addItem(QString::fromUtf8(PeriodLabel(false)), kRangeRow);
  FollowPeriod();
  ShowResult();
}

void TForm1::ShowResult() {
  if (!merged_) {
    return;
  }
  WithShown(false, [this](const ResultSource& result) {
    shownView_ = ViewOf(result, ViewParts{.People = true});
    // As the views show it: with the pseudonyms, when they are on.
    ResultSource shown = result;
    shown.Pseudonymize = ShownPseudonyms();
    shownAs_ = shown.Pseudonymize != nullptr ? ViewOf(shown, ViewParts{.People = true}) : shownView_;
    const ShownResult now{
        .Source = shown, .View = shownAs_, .History = ShownHistory(), .Of = period_, .Reading = ShownRead().Number,
        .Messages = ShownRead().Messages};
    for (const std::unique_ptr<ResultPane>& view : views_) view->Show(now);
  });

  const std::string name = oneLog_ ? std::string() : ShortNameOf(shown_);
  QString caption = ui::FromShiftJis(kCaptionPrefix) +
                    (oneLog_ ? ui::FromPath(shown_.front()) : QString::fromUtf8(name));
  if (const std::string period = PeriodLabel(false); !period.empty()) {
    caption += QStringLiteral(" [") + QString::fromUtf8(period) + QLatin1Char(']');
  }
  if (incomplete_) {
    caption += U(" (不完全)");
  }
  SetCaption(caption);
  ShowFigures();
  ProposeNames();
  ShowStatus();
}

void TForm1::ReadPerson() {
  const std::string id = personId_;
  Tabs1->setCurrentWidget(Messages1);
  Messages1->ShowOnly([&id](const MessageStore& store, std::size_t i) { return View(store.Record(i).UserId) == id; },
                      U("%1 件: 人物の発言"));
}

void TForm1::OpenLongest() {
  if (personLongest_) OpenMessage(*personLongest_);
}

void TForm1::OpenMessage(const MessageRecord& message) {
  Tabs1->setCurrentWidget(Messages1);
  bool found = false;
  Messages1->ShowOnly(
      [&message, &found](const MessageStore& store, std::size_t i) {
        // The first message with its number, ID, date and length.
        const MessageRecord m = store.Record(i);
        const bool same = !found && m.Number == message.Number && m.UserId == message.UserId &&
                          m.CharCount == message.CharCount && m.Year == message.Year && m.Month == message.Month &&
                          m.Day == message.Day && m.Hour == message.Hour && m.Minute == message.Minute;
        found = found || same;
        return same;
      },
      U("最長の発言 (%1 件)"));
}

void TForm1::ReadTopic(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= shownView_.Topics.size()) return;
  const std::string topic = shownView_.Topics[static_cast<std::size_t>(row)].Topic;
  Tabs1->setCurrentWidget(Messages1);
  Messages1->ShowOnly([&topic](const MessageStore& store,
                               std::size_t i) { return TopicKey(store.Title(i)) == topic; },
                      U("%1 件: 話題の発言"));
}

void TForm1::ReadWord(const ResultTable& table, int row) {
  const TableData& shown = table.Model1->Data();
  if (row < 0 || static_cast<std::size_t>(row) >= shown.Rows.size()) return;
  const std::string word = Utf8Of(shown.Rows[static_cast<std::size_t>(row)].front().Value.toString());
  Tabs1->setCurrentWidget(Messages1);
  words::MessageReader reader;
  Messages1->ShowOnly(
      [&word, &reader](const MessageStore& store, std::size_t i) { return words::HoldsWord(store, i, word, reader); },
      U("%1 件: 「") + QString::fromStdString(word) + U("」を含む発言"), word);
}

void TForm1::OpenPerson(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= shownView_.Users.size()) {
    return;
  }
  // The person as the tables show them; their figures found by their ID.
  const std::string& userId = shownView_.Users[static_cast<std::size_t>(row)].UserId;
  personId_ = userId;
  personLongest_.reset();
  UserIdText id{};
  userId.copy(id.data(), std::min(userId.size(), id.size() - 1));
  PersonFacts person;
  person.User = shownAs_.Users[static_cast<std::size_t>(row)];
  for (const HandleRow& handles : shownAs_.Handles) {
    if (handles.UserId == person.User.UserId) person.Handles = handles;
  }
  for (const TopicRow& topic : shownAs_.Topics) {
    if (topic.StarterId == person.User.UserId) person.Started.push_back(topic);
  }
  // Every figure of the period shown (the whole, a year, a month, the
  // range read): its months, its longest message, its years.
  const HistoryTally& history = ShownHistory();
  if (const PeopleTally* people = history.People()) {
    person.Months = people->MonthsOf(id);
    std::erase_if(person.Months, [this](const auto& month) { return !Within(month.first, period_); });
  }
  if (const PeopleTally* people = period_ ? history.PeopleOf(*period_) : history.People()) {
    person.Longest = people->LongestOf(id);
    personLongest_ = person.Longest;
  }
  for (const PeriodTallies::Entry& year : history.Years().Periods()) {
    if (!Within(year.Of, period_)) {
      continue;  // a year other than the one shown, or one that holds more than the month shown
    }
    const ResultView view = ViewOf(SourceOf(year.Tally), ViewParts{});
    for (const UserRow& user : view.Users) {
      if (user.UserId == userId) person.Years.emplace_back(year.Of, user);
    }
  }
  // The person's own words and the faces they use most, in the period shown.
  if (const words::WordTallies* tallies = ShownRead().Words.get()) {
    if (const words::WordScope* scope = tallies->Scope(period_)) {
      const std::array<std::string_view, 1> ids{userId};
      const std::optional<words::LeftOut> handles =
          ShownPseudonyms() != nullptr ? std::optional<words::LeftOut>(tallies->Handles()) : std::nullopt;
      person.Words = std::move(tallies->UserWordRows(*scope, ids, handles ? &*handles : nullptr).front());
      person.Faces = std::move(tallies->UserFaceRows(*scope, ids, words::kUserFacesShown).front());
    }
  }
  Person1->Show(person);
  Tabs1->setCurrentWidget(Person1->parentWidget()->parentWidget());
}

void TForm1::KU1Click(QObject* /*Sender*/) {
  if (opened_.empty()) {
    return;
  }
  const std::optional<Period> period = period_;
  const DateRange range = range_;
  const std::vector<std::filesystem::path> logs = opened_;
  OpenNamed(logs);
  if (!merged_) {
    return;
  }
  if (!range.IsOpen()) {
    ReadRange(range);
  } else if (period) {
    ChoosePeriod(period);
  }
}

}  // namespace zunkaro
