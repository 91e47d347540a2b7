// The working memory of the tally and the rankings: the User-ID index and
// the rankings' arrays, kept from one run to the next, so that a run on a
// log no larger than the last one touches no fresh page. An analysis owns
// one, as does an archive's tally, and passes it to TallyUsers and
// RankUsers; a program that runs analyses on several threads gives each
// thread its own. What it holds is the tally's and the rankings' own
// business: its owner only keeps it and passes it on.
#pragma once

#include <memory>

#include "memory/pages.hpp"

namespace zunkaro {

class Workspace {
 public:
  // Holds nothing until first used; then takes its memory in the form
  // `pages`.
  explicit Workspace(memory::Pages pages = memory::DefaultPages()) noexcept;
  ~Workspace();
  Workspace(Workspace&& other) noexcept;
  Workspace& operator=(Workspace&& other) noexcept;
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  [[nodiscard]] memory::Pages Pages() const noexcept { return pages_; }

  // Gives back all it holds; the next use takes it afresh.
  void Release() noexcept;

 private:
  struct Parts;  // tally/workspace_parts.hpp
  friend class WorkspaceParts;

  std::unique_ptr<Parts> parts_;
  memory::Pages pages_;
};

}  // namespace zunkaro
