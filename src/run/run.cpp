#include "run/run.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/message_identity.hpp"
#include "input/in_name_order.hpp"
#include "io/file_source.hpp"
#include "io/log_error.hpp"

namespace zunkaro {
namespace {

constexpr auto kTick = std::chrono::milliseconds(100);

// Thrown by a log's source once the run is cancelled: the log stops at its
// next read, and nothing of it is told.
class Cancelled final : public std::exception {
 public:
  [[nodiscard]] const char* what() const noexcept override { return "cancelled"; }
};

// What every thread of a run counts, read by the progress.
struct Counters {
  std::atomic<std::size_t> LogsDone{0};
  std::atomic<std::size_t> LogsFound{0};
  std::atomic<bool> AllFound{false};
  std::atomic<std::uint64_t> LogBytes{0};
};

// A log's bytes as the analysis takes them: counted for the progress, and
// cut off once the run is cancelled.
class WatchedSource final : public ByteSource {
 public:
  WatchedSource(std::unique_ptr<ByteSource> inner, Counters& counters, const RunCancel* cancel)
      : ByteSource(inner->Name()), inner_(std::move(inner)), counters_(counters), cancel_(cancel) {}

  [[nodiscard]] std::size_t Read(char* into, std::size_t most) override {
    if (cancel_ != nullptr && cancel_->Cancelled()) {
      throw Cancelled();
    }
    const std::size_t got = inner_->Read(into, most);
    counters_.LogBytes.fetch_add(got, std::memory_order_relaxed);
    return got;
  }
  [[nodiscard]] bool CanRewind() const noexcept override { return inner_->CanRewind(); }
  void Rewind() override { inner_->Rewind(); }

 private:
  std::unique_ptr<ByteSource> inner_;
  Counters& counters_;
  const RunCancel* cancel_;
};

// One input's part of a run, made on any thread and told on the calling
// one in its turn.
struct Outcome {
  enum class Kind : std::uint8_t { kLog, kFailed, kSkipped, kWarned, kPassedOver, kArchiveEnd };
  Kind What = Kind::kFailed;
  InputOrder Order;  // its place among an archive's items
  std::optional<LogResult> Log;
  InputNote Note;
  std::exception_ptr Error;  // anything but a log's own error, thrown again in its turn
};

[[nodiscard]] Outcome NoteOf(Outcome::Kind kind, std::string name, std::string reason) {
  Outcome outcome;
  outcome.What = kind;
  outcome.Note = InputNote{std::move(name), std::move(reason)};
  return outcome;
}

// What every thread of a run shares and never changes.
struct Shared {
  const RunPlan& Plan;
  RunEvents& Events;
  const RunCancel* Cancel;
  Counters Count;
  // Whether the logs are named (LogResult::Named): set by the reading
  // thread at the first input, before any log is read.
  bool Named = false;
  // The inputs being walked, for how far through its file the walk is.
  const InputStream* Inputs = nullptr;

  [[nodiscard]] InputPosition Position() const {
    return Inputs != nullptr ? Inputs->Position() : InputPosition{};
  }

  [[nodiscard]] bool IsCancelled() const noexcept { return Cancel != nullptr && Cancel->Cancelled(); }
};

// The words and faces of `log`'s counted messages, when `plan` asks.
void CountWords(LogTally& log, const RunPlan& plan) {
  if (plan.Words && log.Store) log.Words = words::TallyWords(*log.Store, *plan.Words);
}

// Reads, tallies and renders one input's log; notes pass through. The
// outcome's place (Order) is the caller's to set.
[[nodiscard]] Outcome WorkOn(InputItem& item, Shared& run) {
  switch (item.What) {
    case InputItem::Kind::kArchiveEnd: {
      Outcome end;
      end.What = Outcome::Kind::kArchiveEnd;
      return end;
    }
    case InputItem::Kind::kError:
      run.Count.LogsDone.fetch_add(1, std::memory_order_relaxed);
      return NoteOf(Outcome::Kind::kFailed, std::move(item.Name), std::move(item.Reason));
    case InputItem::Kind::kSkipped:
      return NoteOf(Outcome::Kind::kSkipped, std::move(item.Name), std::move(item.Reason));
    case InputItem::Kind::kWarning:
      return NoteOf(Outcome::Kind::kWarned, std::move(item.Name), std::move(item.Reason));
    case InputItem::Kind::kPassedOver:
      return NoteOf(Outcome::Kind::kPassedOver, std::move(item.Name), std::move(item.Reason));
    case InputItem::Kind::kLog:
      break;
  }
  const RunPlan& plan = run.Plan;
  LogInput input = item.TakeInput(plan.Forced);
  std::function<std::unique_ptr<ByteSource>()> source = std::move(input.Source);
  if (!source && input.StandardInput) {
    source = [] { return FileSource::StandardInput(); };
  }
  if (source) {
    input.Source = [source = std::move(source), &run]() -> std::unique_ptr<ByteSource> {
      return std::make_unique<WatchedSource>(source(), run.Count, run.Cancel);
    };
  }
  Outcome outcome;
  try {
    // With Unique, the messages are kept with their titles, should the log
    // have to be tallied again without its repeats.
    LogTally tally = TallyLog(input, plan.History, plan.Unique ? KeepMessages::kWithTitles : plan.Messages,
                              plan.Words && plan.Text == KeepText::kNo ? KeepText::kUnfolded : plan.Text,
                              plan.Only);
    CountWords(tally, plan);
    outcome.What = Outcome::Kind::kLog;
    outcome.Log.emplace(std::move(tally));
  } catch (const LogError& error) {
    run.Count.LogsDone.fetch_add(1, std::memory_order_relaxed);
    return NoteOf(Outcome::Kind::kFailed, error.path().string(), error.reason());
  }
  LogResult& log = *outcome.Log;
  log.Name = std::move(item.Name);
  log.Named = run.Named;
  if (!plan.Merge) {
    log.Tally.History.Rank();
  }
  run.Events.Render(log);
  run.Count.LogsDone.fetch_add(1, std::memory_order_relaxed);
  return outcome;
}

// WorkOn in its place; with WorkKept, whatever it throws is kept for its
// turn.
[[nodiscard]] Outcome Work(InputItem& item, Shared& run) {
  Outcome outcome = WorkOn(item, run);
  outcome.Order = item.Order;
  return outcome;
}

[[nodiscard]] Outcome WorkKept(InputItem& item, Shared& run) {
  try {
    return Work(item, run);
  } catch (...) {
    Outcome outcome;
    outcome.Order = item.Order;
    outcome.Error = std::current_exception();
    return outcome;
  }
}

// The calling thread's side: tells each outcome, in order, and adds a
// merged run's tallies.
class Teller {
 public:
  explicit Teller(Shared& run) : run_(run) {
    if (run.Plan.Merge) {
      outcome_.Merged.emplace(run.Plan.History);
      if (run.Plan.Words) outcome_.MergedWords.emplace(*run.Plan.Words);
    }
  }

  // Takes the outcomes in the order the inputs gave their items; an
  // archive's wait for its end, and are told in the order of their names.
  void Tell(Outcome&& outcome) {
    const InputOrder order = outcome.Order;
    const bool end = outcome.What == Outcome::Kind::kArchiveEnd;
    inOrder_.Add(order, std::move(outcome), end);
    TellReady();
  }

  void Progress() {
    const Counters& count = run_.Count;
    const InputPosition at = run_.Position();
    run_.Events.Progress(RunProgress{.LogsDone = count.LogsDone.load(std::memory_order_relaxed),
                                     .LogsFound = count.LogsFound.load(std::memory_order_relaxed),
                                     .AllFound = count.AllFound.load(std::memory_order_relaxed),
                                     .LogBytes = count.LogBytes.load(std::memory_order_relaxed),
                                     .InputBytes = at.Read,
                                     .InputSize = at.Size});
  }

  [[nodiscard]] RunOutcome Finish(bool cancelled) {
    if (cancelled) {
      return RunOutcome{.Cancelled = true,
                        .LogsRead = 0,
                        .Merged = {},
                        .MergedLogs = {},
                        .MergedSkipped = {},
                        .MergedWords = {},
                        .Counts = {},
                        .RepeatedMessages = 0,
                        .LogsWithRepeats = 0};
    }
    inOrder_.Flush();
    TellReady();
    if (outcome_.Merged) {
      outcome_.Merged->Rank();
    }
    return std::move(outcome_);
  }

 private:
  void TellReady() {
    while (std::optional<Outcome> ready = inOrder_.Take()) {
      TellOne(*ready);
    }
  }

  void TellOne(Outcome& outcome) {
    if (outcome.Error) {
      std::rethrow_exception(outcome.Error);
    }
    RunEvents& events = run_.Events;
    switch (outcome.What) {
      case Outcome::Kind::kArchiveEnd:
        break;
      case Outcome::Kind::kFailed:
        events.LogFailed(outcome.Note);
        break;
      case Outcome::Kind::kSkipped:
        events.Skipped(outcome.Note);
        break;
      case Outcome::Kind::kWarned:
        events.Warned(outcome.Note);
        break;
      case Outcome::Kind::kPassedOver:
        events.PassedOver(outcome.Note);
        break;
      case Outcome::Kind::kLog: {
        LogResult& log = *outcome.Log;
        FindRepeats(log);
        events.LogDone(log);
        ++outcome_.LogsRead;
        outcome_.Counts.Add(log.Tally.Counts);
        if (outcome_.Merged && log.Tally.Counts.All != 0) {
          // A log without a message adds nothing, and is not named among
          // the merged.
          outcome_.Merged->Append(std::move(log.Tally.History));
          if (outcome_.MergedWords && log.Tally.Words) outcome_.MergedWords->Append(*log.Tally.Words);
          outcome_.MergedLogs.push_back(std::move(log.Name));
          outcome_.MergedSkipped.push_back(log.Tally.SkippedNumbers);
        }
        break;
      }
    }
  }

  // Checks the log's messages against those told before, in the order of
  // the logs, so that the first appearance of each is the one counted
  // whatever thread tallied it; with Unique, tallies a log that repeats any
  // again without them, and renders it anew. Releases the identities.
  void FindRepeats(LogResult& log) {
    const RunPlan& plan = run_.Plan;
    const std::vector<std::uint64_t> identities = std::exchange(log.Tally.Identities, {});
    std::vector<bool> leftOut;
    for (const std::size_t slot : seen_.InsertAll(identities)) {
      ++log.Repeats;
      if (plan.Unique) {
        leftOut.resize(identities.size());
        leftOut[slot] = true;
      }
    }
    if (log.Repeats == 0) {
      return;
    }
    outcome_.RepeatedMessages += log.Repeats;
    ++outcome_.LogsWithRepeats;
    if (!plan.Unique) {
      return;
    }
    log.Tally = TallyKept(log.Tally, leftOut, plan.History, plan.Messages);
    CountWords(log.Tally, plan);
    log.Tally.Identities = {};
    if (!plan.Merge) {
      log.Tally.History.Rank();
    }
    log.Rendering.reset();
    run_.Events.Render(log);
  }

  Shared& run_;
  RunOutcome outcome_;
  InNameOrder<Outcome> inOrder_;
  IdentitySet seen_;  // every message told so far
};

// The reading thread's side: the inputs walked, in the order they are
// stored.
class Walker {
 public:
  explicit Walker(Shared& run) : run_(run), inputs_(run.Plan.Names, run.Plan.Rules) {
    run.Inputs = &inputs_;
  }
  ~Walker() { run_.Inputs = nullptr; }
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  // The next item, or none after the last. The first one settles whether
  // logs are named.
  [[nodiscard]] std::optional<InputItem> Next() {
    std::optional<InputItem> item = inputs_.Next();
    if (!item) {
      run_.Count.AllFound.store(true, std::memory_order_relaxed);
      return item;
    }
    if (first_) {
      first_ = false;
      const std::vector<std::string>& names = run_.Plan.Names;
      // With Unique, a name given again adds only repeats: it does not make
      // the run one of several logs.
      std::size_t given = names.size();
      if (run_.Plan.Unique) {
        std::vector<std::string> distinct = names;
        std::ranges::sort(distinct);
        given = static_cast<std::size_t>(std::unique(distinct.begin(), distinct.end()) - distinct.begin());
      }
      const bool asNamed = item->StandardInput || (given == 1 && item->Name == names.front());
      run_.Named = given > 1 || !asNamed;
    }
    if (item->What == InputItem::Kind::kLog || item->What == InputItem::Kind::kError) {
      // A log, or one that cannot be read: done once it is told why.
      run_.Count.LogsFound.fetch_add(1, std::memory_order_relaxed);
    }
    return item;
  }

  // Reads a member that streams from its archive into memory, so that the
  // walk can go on while it is analysed; false when it is longer than
  // kReadAhead and must be analysed before the walk goes on. A member that
  // cannot be read becomes its error.
  [[nodiscard]] static bool Detach(InputItem& item) {
    if (item.What != InputItem::Kind::kLog) {
      return true;
    }
    try {
      return item.Detach(kReadAhead);
    } catch (const LogError& error) {
      InputItem failed;
      failed.What = InputItem::Kind::kError;
      failed.Name = error.path().string();
      failed.Reason = error.reason();
      item = std::move(failed);
      return true;
    }
  }

 private:
  Shared& run_;
  InputStream inputs_;
  bool first_ = true;
};

// -j1: everything on the calling thread, one input after the other.
RunOutcome RunAlone(Shared& run) {
  Teller teller(run);
  Walker walker(run);
  while (!run.IsCancelled()) {
    std::optional<InputItem> item = walker.Next();
    if (!item) {
      return teller.Finish(false);
    }
    try {
      teller.Tell(Work(*item, run));
    } catch (const Cancelled&) {
      break;
    }
    teller.Progress();
  }
  return teller.Finish(true);
}

// -jN: the reading thread, N analysing threads, and the calling thread
// telling the outcomes in order.
class Pipeline {
 public:
  explicit Pipeline(Shared& run) : run_(run), walker_(run), window_(std::size_t{4} * run.Plan.Threads) {}

  RunOutcome Run() {
    Teller teller(run_);
    std::vector<std::thread> threads;
    // Whatever way this ends, the threads are stopped and joined first.
    struct Joiner {
      Pipeline& Self;
      std::vector<std::thread>& Threads;
      ~Joiner() {
        Self.Stop();
        for (std::thread& thread : Threads) {
          thread.join();
        }
      }
    } joiner{*this, threads};
    threads.emplace_back([this] { Read(); });
    // The calling thread is one of the N: it analyses a log itself while
    // the outcome it must tell next is not done, rather than sleep.
    for (unsigned i = 1; i < run_.Plan.Threads; ++i) {
      threads.emplace_back([this] { Analyse(); });
    }
    for (;;) {
      if (run_.IsCancelled()) {
        return teller.Finish(true);
      }
      std::optional<Outcome> next = Take();
      if (!next) {
        if (finished_) {
          return teller.Finish(run_.IsCancelled());
        }
        teller.Progress();
        continue;
      }
      try {
        teller.Tell(std::move(*next));
      } catch (const Cancelled&) {
        return teller.Finish(true);
      }
      teller.Progress();
    }
  }

 private:
  struct Job {
    std::size_t Number;
    InputItem Item;
  };

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    workToDo_.notify_all();
    room_.notify_all();
  }

  // The outcome whose turn it is, or none after a tick without it (then
  // finished_ says whether every outcome has been taken).
  [[nodiscard]] std::optional<Outcome> Take() {
    std::unique_lock lock(mutex_);
    const auto ready = [this] {
      return done_.contains(taken_) || (walked_ && taken_ == found_);
    };
    while (!ready() && !jobs_.empty()) {
      // Rather than wait, analyse a log here; it may be the very one.
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      Outcome outcome = WorkKept(job.Item, run_);
      lock.lock();
      done_.emplace(job.Number, std::move(outcome));
      if (!ready()) {
        // Tell the progress between logs done here.
        return std::nullopt;
      }
    }
    if (!outcomeDone_.wait_for(lock, kTick, ready)) {
      return std::nullopt;
    }
    const auto it = done_.find(taken_);
    if (it == done_.end()) {
      finished_ = true;
      return std::nullopt;
    }
    Outcome outcome = std::move(it->second);
    done_.erase(it);
    ++taken_;
    lock.unlock();
    room_.notify_one();
    return outcome;
  }

  void Store(std::size_t number, Outcome&& outcome) {
    bool awaited = false;
    {
      const std::lock_guard lock(mutex_);
      done_.emplace(number, std::move(outcome));
      awaited = number == taken_;
    }
    if (awaited) {
      // The outcome the calling thread waits for; the others it finds
      // done, with no wake-up of their own.
      outcomeDone_.notify_one();
    }
  }

  // The reading thread.
  void Read() {
    try {
      Walker& walker = walker_;
      for (;;) {
        {
          std::unique_lock lock(mutex_);
          room_.wait(lock, [this] { return stop_ || found_ < taken_ + window_; });
          if (stop_) {
            break;
          }
        }
        if (run_.IsCancelled()) {
          break;
        }
        std::optional<InputItem> item = walker.Next();
        if (!item) {
          break;
        }
        const bool alone = Walker::Detach(*item);
        std::size_t number = 0;
        {
          const std::lock_guard lock(mutex_);
          number = found_++;
          if (alone && item->What == InputItem::Kind::kLog) {
            jobs_.push_back(Job{number, std::move(*item)});
          }
        }
        if (!alone || item->What != InputItem::Kind::kLog) {
          // A note, or a long member that streams from its archive: done here.
          Store(number, WorkKept(*item, run_));
        } else {
          workToDo_.notify_one();
        }
      }
    } catch (...) {
      // The walk itself failed (memory, say): told in its turn, after
      // what came before.
      Outcome outcome;
      outcome.Error = std::current_exception();
      std::size_t number = 0;
      {
        const std::lock_guard lock(mutex_);
        number = found_++;
      }
      Store(number, std::move(outcome));
    }
    {
      const std::lock_guard lock(mutex_);
      walked_ = true;
    }
    workToDo_.notify_all();
    outcomeDone_.notify_one();
  }

  // An analysing thread.
  void Analyse() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        workToDo_.wait(lock, [this] { return stop_ || !jobs_.empty() || walked_; });
        if (stop_ || jobs_.empty()) {
          return;
        }
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      Store(job.Number, WorkKept(job.Item, run_));
    }
  }

  Shared& run_;
  Walker walker_;             // on the reading thread only, but for its position
  const std::size_t window_;  // outcomes found and not yet taken, at most
  std::mutex mutex_;
  std::condition_variable workToDo_;     // a job, or the end of the walk
  std::condition_variable outcomeDone_;  // an outcome stored, or the end of the walk
  std::condition_variable room_;         // an outcome taken, or the run stops
  std::deque<Job> jobs_;
  std::map<std::size_t, Outcome> done_;  // by number, until their turn
  std::size_t found_ = 0;                // items the walk has given
  std::size_t taken_ = 0;                // outcomes told
  bool walked_ = false;                  // the walk is over
  bool stop_ = false;
  bool finished_ = false;                // every outcome told
};

}  // namespace

std::optional<std::string> RefuseNames(const std::vector<std::string>& names) {
  if (std::ranges::count(names, std::string(kStandardInputWord)) > 1) {
    return "standard input ('-') can be read only once";
  }
  return std::nullopt;
}

RunOutcome Run(const RunPlan& plan, RunEvents& events, const RunCancel* cancel) {
  Shared run{.Plan = plan, .Events = events, .Cancel = cancel, .Count = {}, .Named = false};
  if (plan.Threads <= 1) {
    return RunAlone(run);
  }
  return Pipeline(run).Run();
}

}  // namespace zunkaro
