// What the inputs' items gave, put back in the order of their names. An
// archive is read in the order it is stored; whatever its items give (a
// report, a tally, an error line) is held here until the archive's end
// item, then handed on in the byte order of the members' paths. Items that
// belong to no archive are in their places already and pass straight on.
// So memory holds what one archive's items gave, never the archive.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <utility>

#include "input/inputs.hpp"

namespace zunkaro {

// Whether `a` comes before `b` among the items of one archive: by their
// paths, name by name in byte order, a path before the longer paths it
// begins; AfterPath puts an item after every path that `Path` begins, as if
// its path ended in a name greater than any.
[[nodiscard]] inline bool NamedBefore(const InputOrder& a, const InputOrder& b) noexcept {
  const std::size_t common = std::min(a.Path.size(), b.Path.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a.Path[i] != b.Path[i]) {
      return a.Path[i] < b.Path[i];
    }
  }
  if (a.Path.size() == b.Path.size()) {
    return !a.AfterPath && b.AfterPath;
  }
  // One path begins the other: the shorter comes first, unless it stands
  // for all that follows it.
  return a.Path.size() < b.Path.size() ? !a.AfterPath : b.AfterPath;
}

template <class T>
class InNameOrder {
 public:
  // What an item gave, added in the order the items came from InputStream,
  // under the item's Order; for a kArchiveEnd item, pass `end`, and what it
  // gave comes after all that its archive's items gave.
  void Add(const InputOrder& order, T value, bool end = false) {
    if (order.Archive != held_) {
      // An item of no archive, or of another: whatever was held goes first
      // (never the case when every end item is added).
      Release();
    }
    if (order.Archive == 0) {
      ready_.push_back(std::move(value));
      return;
    }
    held_ = order.Archive;
    if (end) {
      Release();
      ready_.push_back(std::move(value));
      return;
    }
    // Equal places keep the order they came in: a multimap puts a new key
    // after those equal to it.
    waiting_.emplace(order, std::move(value));
  }

  // The next outcome ready in order, or none until more is added.
  [[nodiscard]] std::optional<T> Take() {
    if (ready_.empty()) {
      return std::nullopt;
    }
    T value = std::move(ready_.front());
    ready_.pop_front();
    return value;
  }

  // Everything held is handed on as it is, for the end of the inputs.
  void Flush() { Release(); }

  // How many outcomes wait for their archive's end.
  [[nodiscard]] std::size_t Held() const noexcept { return waiting_.size(); }

 private:
  struct Before {
    bool operator()(const InputOrder& a, const InputOrder& b) const noexcept {
      return NamedBefore(a, b);
    }
  };

  void Release() {
    for (auto& [order, value] : waiting_) {
      ready_.push_back(std::move(value));
    }
    waiting_.clear();
    held_ = 0;
  }

  std::uint64_t held_ = 0;  // the archive whose items wait
  std::multimap<InputOrder, T, Before> waiting_;
  std::deque<T> ready_;
};

}  // namespace zunkaro
