/*
 * Implements the literal analysis of one log on an AnalysisState, in the order a caller must keep.
 * ExtractMessages reads the log line by line into Messages. TallyUsers folds those messages into
 * one tally per User-ID plus the totals. RankUsers sorts and ranks the tallies. ReportOf hands the
 * result to the report writer. Report runs the last three steps on a state whose messages are
 * already extracted.
 */
#include "reference/literal_analysis.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/line_list.hpp"

namespace zunkaro::reference {
namespace {

constexpr int kLineBuffer = 256;

// fgets on a text-mode stream as the log is read: carriage returns dropped,
// 0x1A the end of the file, at most 255 bytes through the next line feed.
bool ReadLine(std::FILE* file, char (&line)[kLineBuffer], bool& ended, bool& failed) {
  int length = 0;
  while (!ended && length < kLineBuffer - 1) {
    const int c = std::fgetc(file);
    if (c == EOF) {
      failed = std::ferror(file) != 0;
      ended = true;
      break;
    }
    if (c == '\r') continue;
    if (c == 0x1A) {
      ended = true;
      break;
    }
    line[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  line[length] = '\0';
  return length > 0;
}

bool PatternMatches(const char* line, const char* pattern) {
  const std::size_t n = std::strlen(pattern);
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(line[i]);
    // A NUL in the line is checked before any pattern byte, so the check never reads past the
    // line's end.
    if (b == 0) return false;  // the line is shorter than the pattern
    const char p = pattern[i];
    const bool digit = b >= '0' && b <= '9';
    bool ok = false;
    // Pattern letters: 9 takes a digit, Z takes an upper-case letter or '*', X takes a digit or
    // '*', and '*' takes any byte; every other pattern byte must match itself.
    if (p == '9') ok = digit;
    else if (p == 'Z') ok = (b >= 'A' && b <= 'Z') || b == '*';
    else if (p == 'X') ok = digit || b == '*';
    else if (p == '*') ok = true;
    else ok = b == static_cast<unsigned char>(p);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int ClassifyLine(const char* line) {
  // Short headers are tried before long ones, and a line matching neither pattern is a body line.
  if (PatternMatches(line, "999/999   ZZZXXXXX  ****************  ")) return 1;
  if (PatternMatches(line, "99999/99999 ZZZXXXXX  **************** ")) return 2;
  if (PatternMatches(line, " \b\n")) return 3;
  return 0;
}

std::int32_t CountChars(const char* s) {
  std::int32_t count = 0;
  int pos = 0;
  while (s[pos] != '\0' && pos < 256) {
    const auto b = static_cast<unsigned char>(s[pos]);
    // Control bytes and spaces are skipped uncounted, so "ab c" counts 3.
    if (b <= 0x20) {
      pos += 1;
    } else if ((b >= 0x21 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF)) {
      count += 1;
      pos += 1;
    } else {
      // A byte outside the single-byte ranges starts a two-byte character, which counts 1. The
      // exception is the pair 0x81 0x40, which counts 0.
      if (!(b == 0x81 && static_cast<unsigned char>(s[pos + 1]) == 0x40)) count += 1;
      if (s[pos + 1] == '\0') break;  // the count ends at the string's end
      pos += 2;
    }
  }
  return count;
}

namespace {

// Copies at most `width` bytes from `column`, stopping at the end of the
// line, and converts them as atoi does.
int Field(const char* line, std::size_t column, std::size_t width) {
  char field[8] = {};
  // If the line ends at or before the column, the field stays empty and the result is 0.
  if (std::strlen(line) > column) {
    for (std::size_t i = 0; i < width && line[column + i] != '\0'; ++i) {
      field[i] = line[column + i];
    }
  }
  return std::atoi(field);
}

}  // namespace

bool ExtractMessages(const std::filesystem::path& path, AnalysisState& state) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char line[kLineBuffer];
  char title[kLineBuffer];
  state.Messages.Clear();
  bool ended = false;
  bool failed = false;
  // Set while a message is open. Body lines are added to message n only in that state, so text
  // before the first header is ignored.
  bool open = false;
  int n = 0;
  state.MessageCount = 0;
  while (ReadLine(file, line, ended, failed)) {
    const int kind = ClassifyLine(line);
    if (kind == 0) {
      if (open) state.Messages[static_cast<std::size_t>(n)]->CharCount += CountChars(line);
    } else if (kind == 3) {
      if (open) {
        ++n;
        open = false;
      }
    } else {
      // A header also closes the previous message when no separator came between them.
      if (open) {
        ++n;
        open = false;
      }
      // This check runs before Put, which would throw on slot 65000, so the whole log is refused
      // instead.
      if (n == static_cast<int>(kTableSlots)) {
        std::fclose(file);
        return false;
      }
      const bool shortForm = kind == 1;
      MessageRecord& m = state.Messages.Put(static_cast<std::size_t>(n));
      m.Number = Field(line, 0, shortForm ? 3 : 5);
      std::memcpy(m.UserId.data(), line + (shortForm ? 10 : 12), 8);
      m.UserId[8] = '\0';
      std::memcpy(m.Handle.data(), line + (shortForm ? 20 : 22), 16);
      m.Handle[16] = '\0';
      // The title begins at column 38 in the short form and 39 in the long form. Its characters
      // are the first part of the message's CharCount.
      std::strcpy(title, line + (shortForm ? 38 : 39));
      // The line after a header is taken as the date line: two-digit fields at columns 7, 10, 13,
      // 16 and 19.
      if (ReadLine(file, line, ended, failed)) {
        m.Year = static_cast<std::int8_t>(Field(line, 7, 2));
        m.Month = static_cast<std::int8_t>(Field(line, 10, 2));
        m.Day = static_cast<std::int8_t>(Field(line, 13, 2));
        m.Hour = static_cast<std::int8_t>(Field(line, 16, 2));
        m.Minute = static_cast<std::int8_t>(Field(line, 19, 2));
      }
      m.CharCount = CountChars(title);
      m.Flags = mfNone;
      if (std::strncmp(title, "\x94\xad\x8c\xbe\x8e\xd2\x8d\xed\x8f\x9c", 10) == 0) {
        m.Flags = mfPosterDeleted;
      }
      // This test comes after the prefix test, so a SYSOP deletion overrides the poster-deleted
      // flag and its characters are zeroed.
      if (std::strcmp(m.UserId.data(), "********") == 0) {
        m.Flags = mfSysopDeleted;
        m.CharCount = 0;
      }
      open = true;
    }
  }
  if (open) ++n;
  state.MessageCount = n;
  std::fclose(file);
  return !failed;
}

void TallyUsers(AnalysisState& state) {
  state.LongestMessage = MessageRecord{};
  state.SysopDeletedCount = 0;
  state.UserCount = 0;
  state.PostTotal = 0;
  state.CharTotal = 0;
  state.Users.Clear();
  for (int i = 0; i < state.MessageCount; ++i) {
    const MessageRecord& m = *state.Messages[static_cast<std::size_t>(i)];
    // Poster deletions are left out of every total. SYSOP deletions are counted in PostTotal but
    // belong to no user.
    if ((m.Flags & mfPosterDeleted) != 0) continue;
    if (std::strcmp(m.UserId.data(), "********") == 0) {
      ++state.SysopDeletedCount;
      ++state.PostTotal;
      continue;
    }
    UserTally* found = nullptr;
    // The lookup is linear over the users tallied so far, so tallying is quadratic in the number
    // of distinct users.
    for (int k = 0; k < state.UserCount; ++k) {
      UserTally& r = *state.Users[static_cast<std::size_t>(k)];
      if (std::strcmp(r.UserId.data(), m.UserId.data()) == 0) {
        found = &r;
        break;
      }
    }
    if (found != nullptr) {
      // Each later message of a user overwrites the tally's Handle, so the handle of the user's
      // last message in the log is kept.
      std::strcpy(found->Handle.data(), m.Handle.data());
      ++found->PostCount;
      found->CharCount += m.CharCount;
    } else {
      UserTally& user = state.Users.Put(static_cast<std::size_t>(state.UserCount));
      std::strcpy(user.UserId.data(), m.UserId.data());
      std::strcpy(user.Handle.data(), m.Handle.data());
      user.PostCount = 1;
      user.CharCount = m.CharCount;
    }
    ++state.PostTotal;
    state.CharTotal += m.CharCount;
    // The comparison is strict, so among equally long messages the first one found is kept.
    if (m.CharCount > state.LongestMessage.CharCount) state.LongestMessage = m;
    if (found == nullptr) ++state.UserCount;
  }
  for (int k = 0; k < state.UserCount; ++k) {
    UserTally& r = *state.Users[static_cast<std::size_t>(k)];
    // Integer division: 25 characters over 2 posts gives 12. PostCount is at least 1 for every
    // tally made.
    r.AverageChars = r.CharCount / r.PostCount;
  }
}

namespace {

std::int64_t KeyOf(const UserTally& user, SortKey key) {
  switch (key) {
    case SortKey::PostCount:
      return user.PostCount;
    case SortKey::AverageChars:
      return user.AverageChars;
    case SortKey::CharCount:
      return user.CharCount;
  }
  // This is reached only for a SortKey value outside the three named ones.
  return 0;
}

}  // namespace

void SortUsersBy(AnalysisState& state, SortKey key) {
  const int n = state.UserCount;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      UserTally& a = *state.Users[static_cast<std::size_t>(i)];
      UserTally& b = *state.Users[static_cast<std::size_t>(j)];
      // Records are exchanged only when the earlier key is smaller, giving descending order. The
      // order of equal keys depends on the exchanges made.
      if (KeyOf(a, key) < KeyOf(b, key)) {
        state.SwapTemp = b;
        b = a;
        a = state.SwapTemp;
      }
    }
  }
}

void AssignRanks(AnalysisState& state, SortKey key, RankField rank) {
  if (state.UserCount == 0) return;
  UserTally& first = *state.Users[0];
  first.*rank = 1;
  std::int32_t previousRank = 1;
  std::int64_t previousKey = KeyOf(first, key);
  for (int j = 1; j < state.UserCount; ++j) {
    UserTally& r = *state.Users[static_cast<std::size_t>(j)];
    // Equal keys share a rank and the next lower key takes its position. For keys 9, 9, 5 the
    // ranks are 1, 1 and 3.
    if (KeyOf(r, key) < previousKey) {
      r.*rank = j + 1;
      previousRank = j + 1;
      previousKey = KeyOf(r, key);
    } else {
      r.*rank = previousRank;
    }
  }
}

void RankUsers(AnalysisState& state) {
  // The ranks are stored in fields of each record, so they survive the later sorts. The final sort
  // by CharCount sets the order the report lists.
  SortUsersBy(state, SortKey::PostCount);
  AssignRanks(state, SortKey::PostCount, &UserTally::PostRank);
  SortUsersBy(state, SortKey::AverageChars);
  AssignRanks(state, SortKey::AverageChars, &UserTally::AverageRank);
  SortUsersBy(state, SortKey::CharCount);
}

ReportSource ReportOf(const AnalysisState& state) noexcept {
  // Only the first UserCount slots are passed on; the remaining slots are stale or null.
  const auto slots = std::span<UserTally* const>(state.Users.Slots().data(),
                                                 static_cast<std::size_t>(state.UserCount));
  return ReportSource{slots, state.SysopDeletedCount, state.PostTotal, state.CharTotal,
                      &state.LongestMessage};
}

std::vector<std::string> Report(AnalysisState& state) {
  TallyUsers(state);
  RankUsers(state);
  StringLines lines;
  WriteReport(ReportOf(state), lines);
  return lines.lines();
}

}  // namespace zunkaro::reference
