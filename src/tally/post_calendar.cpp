/*
 * Counts posts per hour of the day and per written date and hour, in an open-addressing table of
 * packed 32-bit keys. Add and Append feed Count, which doubles and re-places the table before it
 * would pass half full. KeyOf and HourOf pack and unpack a key, and ByDateAndHour reads the
 * entries out in date and hour order.
 */
#include "tally/post_calendar.hpp"

#include <bit>

namespace zunkaro {
namespace {

constexpr unsigned kByteBits = 8;
constexpr std::uint32_t kByteMask = 0xFF;
// A key: the hour (0 to 24, five bits) above the year, month and day bytes.
constexpr unsigned kHourShift = 3 * kByteBits;
constexpr std::uint32_t kHourMask = 0x1F;
// Set in every key, so that no hour has the key of an empty place.
constexpr std::uint32_t kTaken = std::uint32_t{1} << (kHourShift + 5);
constexpr std::uint32_t kHashMultiplier = 0x9E3779B1U;  // Fibonacci hashing, as in the User-ID index

}  // namespace

std::uint32_t PostCalendar::KeyOf(const WrittenHour& hour) noexcept {
  // Each signed field is kept as its byte, so -1 packs as 0xFF and HourOf casts it back to -1.
  const auto byte = [](std::int8_t field) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(field)); };
  const WrittenDate& date = hour.Date;
  // For year 5, month 3, day 12 and hour 14, the key is kTaken | 14<<24 | 5<<16 | 3<<8 | 12.
  // kTaken keeps every key nonzero, since 0 marks an empty entry.
  return kTaken | byte(hour.Hour) << kHourShift | byte(date.Year) << (2 * kByteBits) |
         byte(date.Month) << kByteBits | byte(date.Day);
}

PostCalendar::WrittenHour PostCalendar::HourOf(std::uint32_t key) noexcept {
  const auto field = [key](unsigned shift) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>((key >> shift) & kByteMask));
  };
  return {{field(2 * kByteBits), field(kByteBits), field(0)},
          static_cast<std::int8_t>((key >> kHourShift) & kHourMask)};
}

void PostCalendar::Count(std::uint32_t key, std::int64_t count) {
  // Checked before the probe, so the table may grow even for a key already present. Staying at
  // most half full guarantees that the probe loop below reaches an empty entry.
  if (2 * (dateCount_ + 1) > dates_.size()) {
    // Kept at most half full: twice the room, every date placed again.
    std::vector<DateCount> old(dates_.empty() ? kFirstRoom : 2 * dates_.size());
    old.swap(dates_);
    // Reset because each re-placed entry is counted again through Count.
    dateCount_ = 0;
    for (const DateCount& d : old) {
      if (d.Key != 0) {
        Count(d.Key, d.Count);
      }
    }
  }
  const std::size_t mask = dates_.size() - 1;
  // The size is a power of two (64, then doubled), so bits is its log. With 64 entries, the top 6
  // bits of the 32-bit product, shifted down by 26, pick the first probe.
  const auto bits = static_cast<unsigned>(std::countr_zero(dates_.size()));
  std::size_t probe = (key * kHashMultiplier) >> (32 - bits);
  while (dates_[probe].Key != 0 && dates_[probe].Key != key) {
    probe = (probe + 1) & mask;
  }
  if (dates_[probe].Key == 0) {
    dates_[probe].Key = key;
    ++dateCount_;
  }
  dates_[probe].Count += count;
}

void PostCalendar::Add(const MessageRecord& message) {
  if (!IsPost(message)) {
    return;
  }
  // Hours outside 0 to 23 go to the extra bucket kHours, both here and in the key.
  const bool knownHour = message.Hour >= 0 && static_cast<std::size_t>(message.Hour) < kHours;
  const std::size_t hour = knownHour ? static_cast<std::size_t>(message.Hour) : kHours;
  ++hours_[hour];
  Count(KeyOf({{message.Year, message.Month, message.Day}, static_cast<std::int8_t>(hour)}), 1);
}

void PostCalendar::Append(const PostCalendar& later) {
  for (std::size_t hour = 0; hour < hours_.size(); ++hour) {
    hours_[hour] += later.hours_[hour];
  }
  // Each occupied entry of later is counted here again, which sums the counts of keys both
  // calendars hold.
  for (const DateCount& d : later.dates_) {
    if (d.Key != 0) {
      Count(d.Key, d.Count);
    }
  }
}

std::map<PostCalendar::WrittenHour, std::int64_t> PostCalendar::ByDateAndHour() const {
  std::map<WrittenHour, std::int64_t> byHour;
  // Table keys are distinct, so no emplace is refused. The map orders by the written fields: year,
  // month, day, then hour.
  ForEachHour([&byHour](const WrittenHour& hour, std::int64_t count) { byHour.emplace(hour, count); });
  return byHour;
}

}  // namespace zunkaro
