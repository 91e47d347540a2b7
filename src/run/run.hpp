// One run over what the user named, for the command and the window alike:
// the inputs walked (files, folders, lists, archives), every log read and
// tallied once, on N threads, and what happened told to one events
// interface, in the order of the logs.
//
// Threads and work, for N above 1:
// - one reading thread walks the inputs, in the order they are stored, and
//   reads each archive's member into memory (up to kReadAhead) while the
//   members before it are analysed; a longer member is analysed on the
//   reading thread as it streams, since the archive cannot move on before;
// - N analysing threads tally and rank the logs, and render them
//   (RunEvents::Render), a few logs per thread ahead of the output at most
//   (a sliding window, so memory follows the logs in flight);
// - the calling thread, one of those N, takes the results in order and
//   tells them to the events, and the progress about ten times a second;
//   while the result it must tell next is not done, it analyses a log
//   itself rather than sleep. As it takes each log, it checks the log's
//   message identities against those of every log told before (one set
//   for the run), so that a repeated message's first appearance is the
//   one in the order of the logs, whichever thread read it; with
//   RunPlan::Unique a log that repeats any is tallied again without them
//   (from its messages, kept while it is in flight) and rendered anew.
// Every thread is made once per run. With N = 1 it all happens on the
// calling thread, one log after the other. Either way the events are the
// same, in the same order: the output of -jN is that of -j1.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/log_tally.hpp"
#include "history/history_tally.hpp"
#include "input/inputs.hpp"

namespace zunkaro {

// What a run reads and counts.
struct RunPlan {
  std::vector<std::string> Names;      // in order; kStandardInputWord is standard input
  InputRules Rules;
  std::optional<Encoding> Forced;      // none: each log's found from its bytes
  HistoryPlan History;                 // what each log's tally counts
  bool Merge = false;                  // the logs make one forum
  KeepMessages Messages = KeepMessages::kNo;
  // Each log's messages themselves (LogTally::Store), in the history's range.
  KeepText Text = KeepText::kNo;
  // With Text: only the messages this query matches are kept; none: all.
  const Query* Only = nullptr;
  unsigned Threads = 1;
  // Each message counted once, at its first appearance in the order the
  // logs are told (MessageIdentity): a log that repeats messages told
  // before, or itself, is tallied again without them.
  bool Unique = false;
  // Each log's words and faces (LogTally::Words), from its messages
  // themselves (which it then keeps, as Text asks or unfolded); none: not.
  std::optional<words::WordPlan> Words = std::nullopt;
};

// Why a list of names cannot be run, before anything is read: standard
// input named twice. None when it can.
[[nodiscard]] std::optional<std::string> RefuseNames(const std::vector<std::string>& names);

// What the program makes of a log on an analysing thread (RunEvents::
// Render), carried with the log to its turn (RunEvents::LogDone). The run
// never reads it.
class LogRendering {
 public:
  virtual ~LogRendering() = default;
};

// One log, read.
struct LogResult {
  explicit LogResult(LogTally tally) : Tally(std::move(tally)) {}

  std::string Name;       // as the inputs name it: bytes as written, to be escaped when shown
  // Whether the run has several logs, or one under another name than the
  // user gave (a folder's file, an archive's member): its results and
  // messages are then named.
  bool Named = false;
  LogTally Tally;         // ranked, unless the run merges
  std::unique_ptr<LogRendering> Rendering;  // what RunEvents::Render made of it, if anything
  // Its messages that repeat one told before in the run, or one before in
  // itself: known by LogDone. With RunPlan::Unique, Tally no longer counts
  // them, and a log whose every message repeats has none.
  std::int64_t Repeats = 0;
};

// An input that cannot be read, or (Skipped) that a folder or archive holds
// and the run passes over: its name and why.
struct InputNote {
  std::string Name;
  std::string Reason;
};

// How far a run has come.
struct RunProgress {
  std::size_t LogsDone = 0;
  std::size_t LogsFound = 0;     // so far
  bool AllFound = false;         // every input walked: LogsFound is the total
  std::uint64_t LogBytes = 0;    // of the logs read, as given to the analysis (after decompression)
  // The file being walked: how far into it the reading is, and its size; 0
  // when not known (standard input, a pipe).
  std::uint64_t InputBytes = 0;
  std::uint64_t InputSize = 0;
};

class RunEvents {
 public:
  virtual ~RunEvents() = default;

  // On an analysing thread, once a log is tallied (and ranked, unless the
  // run merges): what the program makes of it, into its Rendering.
  // Runs for several logs at once. With RunPlan::Unique, a log that repeats
  // messages is tallied again and rendered anew, from none, on the calling
  // thread before its LogDone.
  virtual void Render(LogResult& /*log*/) const {}

  // On the calling thread, in the order of the logs. A merged run adds a
  // log's tally to the whole after LogDone.
  virtual void LogDone(LogResult& log) = 0;
  virtual void LogFailed(const InputNote& failure) = 0;
  virtual void Skipped(const InputNote& /*passed*/) {}
  // What is wrong with a member that is read all the same, told before it.
  virtual void Warned(const InputNote& /*warning*/) {}
  // A folder named by the user passed over some of its files, each told to
  // Skipped before: the Reason says how many (hidden files not counted).
  virtual void PassedOver(const InputNote& /*folder*/) {}

  // On the calling thread, about ten times a second while the run waits,
  // and after each log.
  virtual void Progress(const RunProgress& /*progress*/) {}
};

// The end of a run.
struct RunOutcome {
  bool Cancelled = false;
  std::size_t LogsRead = 0;
  // A merged run: the tally of every log read, in order, ranked; and those
  // logs' names, as the inputs name them.
  std::optional<HistoryTally> Merged;
  std::vector<std::string> MergedLogs;  // those holding a message
  std::vector<std::int64_t> MergedSkipped;  // and their skipped message numbers (LogTally)
  // A merged run that counts words: those of every log read, in order.
  std::optional<words::WordTallies> MergedWords;
  MessageCounts Counts;   // of every log read, as tallied (with Unique, without repeats)
  // Messages that repeat one told before (LogResult::Repeats), and the logs
  // holding them; counted with or without Unique.
  std::int64_t RepeatedMessages = 0;
  std::size_t LogsWithRepeats = 0;
};

// Stops a run from another thread: no log starts after Cancel, and the
// logs being read stop at their next read.
class RunCancel {
 public:
  void Cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
  [[nodiscard]] bool Cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> cancelled_{false};
};

// A run watched from another thread, as a window's progress dialog watches
// it: the progress last told, and the cancel.
class RunWatch : public RunCancel {
 public:
  // From the run's thread.
  void Publish(const RunProgress& progress) {
    const std::lock_guard lock(mutex_);
    last_ = progress;
  }
  // From any thread.
  [[nodiscard]] RunProgress Last() const {
    const std::lock_guard lock(mutex_);
    return last_;
  }

 private:
  mutable std::mutex mutex_;
  RunProgress last_;
};

// How much of an archive's member is read ahead into memory, so that the
// next members can be read while it is analysed on another thread; a longer
// member is analysed as it streams.
inline constexpr std::size_t kReadAhead = std::size_t{4} << 20;

// Runs `plan`, telling `events`. Exceptions other than a log's own errors
// (which are LogFailed) come out of here, in their log's turn. Once
// `cancel` says so, returns Cancelled with the events told so far.
RunOutcome Run(const RunPlan& plan, RunEvents& events, const RunCancel* cancel = nullptr);

}  // namespace zunkaro
