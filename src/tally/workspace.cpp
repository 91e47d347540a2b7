/*
 * Workspace's members are defined where Parts is a complete type, so that its unique_ptr can
 * destroy it; Release frees every ranking array.
 */
#include "tally/workspace.hpp"

#include "tally/workspace_parts.hpp"

namespace zunkaro {

Workspace::Workspace() noexcept = default;

Workspace::~Workspace() = default;

Workspace::Workspace(Workspace&& other) noexcept = default;

Workspace& Workspace::operator=(Workspace&& other) noexcept = default;

void Workspace::Release() noexcept { parts_.reset(); }

}  // namespace zunkaro
