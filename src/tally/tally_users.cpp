/*
 * Resets the run's totals and user list, then walks the extracted messages in log order, handing
 * each to CountMessage with a lookup that maps its User-ID to a UserTally, made at the next slot
 * on first sight. The User-ID index comes empty from the workspace and, when it grows, reads the
 * IDs back from the users' slots. Averages are set only once every message is counted.
 */
#include "tally/tally_users.hpp"

#include "tally/count_message.hpp"
#include "tally/workspace_parts.hpp"

namespace zunkaro {

void TallyUsers(AnalysisState& state, Workspace& work) {
  state.LongestMessage = MessageRecord{};
  state.SysopDeletedCount = 0;
  state.UserCount = 0;
  state.PostTotal = 0;
  state.CharTotal = 0;
  state.Users.Clear();

  UserIndex& index = WorkspaceParts::EmptyIndex(work);
  const UserIndex::IdOfSlot idOfSlot = [&state](std::uint32_t slot) -> const UserIdText& {
    return state.Users.Slots()[slot]->UserId;
  };
  const auto userOf = [&state, &index, &idOfSlot](const MessageRecord& m) -> UserTally& {
    // The index numbers new User-IDs from 0 in the order they come, as UserCount does, so this is
    // the slot FindOrAdd gives a new one.
    const auto slot = static_cast<std::uint32_t>(state.UserCount);
    const std::uint32_t found = index.FindOrAdd(m.UserId, idOfSlot);
    if (found != UserIndex::kAdded) {
      return *state.Users.Slots()[found];
    }
    // A new User-ID takes the next slot.
    UserTally& user = state.Users.Put(slot);
    user.UserId = m.UserId;
    ++state.UserCount;
    return user;
  };
  // The index entry of a message a few ahead is fetched while this one is
  // counted.
  constexpr std::size_t kFetchAhead = UserIndex::kFetchAhead;
  const auto messages = state.Messages.Slots().first(static_cast<std::size_t>(state.MessageCount));
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i + kFetchAhead < messages.size()) {
      index.Prefetch(messages[i + kFetchAhead]->UserId);
    }
    CountMessage(*messages[i], state, userOf);
  }

  for (UserTally* user : state.Users.Slots().first(static_cast<std::size_t>(state.UserCount))) {
    user->SetAverage();
  }
}

}  // namespace zunkaro
