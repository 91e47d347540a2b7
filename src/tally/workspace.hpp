// The working memory of the rankings: their arrays, kept from one ranking
// to the next until released. A tally owns one and passes it to RankUsers;
// what it holds is the rankings' own business: its owner only keeps it,
// passes it on and releases it.
#pragma once

#include <memory>

namespace zunkaro {

class Workspace {
 public:
  // Holds nothing until first used.
  Workspace() noexcept;
  ~Workspace();
  Workspace(Workspace&& other) noexcept;
  Workspace& operator=(Workspace&& other) noexcept;
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // Gives back all it holds; the next use takes it afresh.
  void Release() noexcept;

 private:
  struct Parts;  // tally/workspace_parts.hpp
  friend class WorkspaceParts;

  std::unique_ptr<Parts> parts_;
};

}  // namespace zunkaro
