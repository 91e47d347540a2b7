// What the window remembers between runs, and nothing else: its size and
// place, the zoom of the report view, the logs opened last and the open
// dialog's file-type row. Never the report. Kept in an INI file under Zunkaro's own name.
#pragma once

#include <QRect>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace zunkaro {

// One opening: a log, or the logs of one merged report, in order.
using RecentEntry = std::vector<std::filesystem::path>;

struct WindowSettings {
  static constexpr std::size_t kMostRecent = 8;

  std::optional<QRect> Geometry;  // outer, frame included
  int Zoom = 0;
  std::optional<std::size_t> OpenRow;  // the open dialog's file-type row last used; none: the dialog's first
  std::vector<RecentEntry> Recent;  // the latest first

  // `entry` becomes the latest: first, and nowhere else; the oldest beyond
  // kMostRecent go.
  void AddRecent(const RecentEntry& entry);
};

// "$XDG_CONFIG_HOME/Zunkaro/zunkaro.ini" (~/.config when unset).
[[nodiscard]] QString DefaultSettingsFile();

// The settings in `file`. A file that is missing, unreadable or damaged, and
// any value in it that is not what the window wrote, count as none: the
// window starts as it does without settings.
[[nodiscard]] WindowSettings LoadSettings(const QString& file);

// Writes `settings` to `file`, and nothing else. A file that cannot be
// written is left alone: the settings are a convenience, and the window runs
// on without them.
void SaveSettings(const QString& file, const WindowSettings& settings);

}  // namespace zunkaro
