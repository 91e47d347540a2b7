/*
 * Reads and writes WindowSettings in an INI file through QSettings, under fixed keys. LoadSettings
 * starts from the struct's defaults and takes each stored value only when it has the expected type
 * and range, so a damaged file falls back to defaults value by value. SaveSettings clears the file
 * and writes the whole struct back. AddRecent keeps the recent list latest first, without
 * duplicates and with at most kMostRecent entries, limits that LoadSettings also applies to what
 * it reads.
 */
#include "app/window_settings.hpp"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <algorithm>

#include "ui/text.hpp"
#include "ui/text_view.hpp"

namespace zunkaro {
namespace {

// Keys within the INI file; kRecent names an array group in which each element holds one kLogs
// string list.
constexpr auto kGeometry = "window/geometry";
constexpr auto kZoom = "view/zoom";
constexpr auto kOpenRow = "open/filter";
// More rows than any dialog of the window has: a row beyond is no setting.
constexpr int kMostRows = 16;
constexpr auto kRecent = "recent";
constexpr auto kLogs = "logs";

// The settings file as INI, whatever the platform.
[[nodiscard]] QSettings Open(const QString& file) { return {file, QSettings::IniFormat}; }

}  // namespace

// Example: Recent [A, B, C] with entry B gives [B, A, C]; with eight entries and a new one, the
// eighth is dropped. Entries are moved out of Recent, which is replaced right after.
void WindowSettings::AddRecent(const RecentEntry& entry) {
  std::vector<RecentEntry> latest{entry};
  for (RecentEntry& earlier : Recent) {
    if (latest.size() < kMostRecent && earlier != entry) {
      latest.push_back(std::move(earlier));
    }
  }
  Recent = std::move(latest);
}

// A fixed subfolder and file name under the platform's writable generic configuration folder.
QString DefaultSettingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Zunkaro/zunkaro.ini");
}

WindowSettings LoadSettings(const QString& file) {
  WindowSettings settings;
  QSettings stored = Open(file);
  // Defaults come back as a whole when QSettings reports a read or format error.
  if (stored.status() != QSettings::NoError) {
    return settings;  // unreadable or damaged: as if there were none
  }
  const QVariant geometry = stored.value(QString::fromLatin1(kGeometry));
  // A rect read back with another type, or one that QRect::isValid rejects, leaves Geometry unset.
  if (geometry.typeId() == QMetaType::QRect && geometry.toRect().isValid()) {
    settings.Geometry = geometry.toRect();
  }
  bool number = false;
  // toInt sets `number` to false for a missing or non-numeric value; a zoom outside TextView's
  // limits leaves the default 0.
  const int zoom = stored.value(QString::fromLatin1(kZoom)).toInt(&number);
  if (number && zoom >= ui::TextView::kZoomOut && zoom <= ui::TextView::kZoomIn) {
    settings.Zoom = zoom;
  }
  const int row = stored.value(QString::fromLatin1(kOpenRow)).toInt(&number);
  // Only rows 0 to kMostRows - 1 are taken; anything else leaves OpenRow unset, meaning the
  // dialog's first row.
  if (number && row >= 0 && row < kMostRows) {
    settings.OpenRow = static_cast<std::size_t>(row);
  }
  // beginReadArray returns the stored size, or 0 when the group is missing.
  const int count = stored.beginReadArray(QString::fromLatin1(kRecent));
  // Reading stops once kMostRecent entries are kept, however many the file lists.
  for (int i = 0; i < count && settings.Recent.size() < WindowSettings::kMostRecent; ++i) {
    stored.setArrayIndex(i);
    const QStringList logs = stored.value(QString::fromLatin1(kLogs)).toStringList();
    RecentEntry entry;
    for (const QString& log : logs) {
      if (!log.isEmpty()) {
        entry.push_back(ui::ToPath(log));
      }
    }
    // Empty names are dropped, then an entry left empty or equal to one already kept is skipped,
    // so the first occurrence of a duplicate wins.
    if (!entry.empty() && std::ranges::find(settings.Recent, entry) == settings.Recent.end()) {
      settings.Recent.push_back(std::move(entry));
    }
  }
  stored.endArray();
  return settings;
}

void SaveSettings(const QString& file, const WindowSettings& settings) {
  QSettings stored = Open(file);
  // Keys the window no longer writes, or values it left unset, do not survive a save.
  stored.clear();  // what the window does not write is not kept
  if (settings.Geometry) {
    stored.setValue(QString::fromLatin1(kGeometry), *settings.Geometry);
  }
  // Zoom is always written; Geometry and OpenRow only when set, so an unset one reads back as
  // unset.
  stored.setValue(QString::fromLatin1(kZoom), settings.Zoom);
  if (settings.OpenRow) {
    stored.setValue(QString::fromLatin1(kOpenRow), static_cast<int>(*settings.OpenRow));
  }
  stored.beginWriteArray(QString::fromLatin1(kRecent), static_cast<int>(settings.Recent.size()));
  for (std::size_t i = 0; i < settings.Recent.size(); ++i) {
    stored.setArrayIndex(static_cast<int>(i));
    QStringList logs;
    for (const std::filesystem::path& log : settings.Recent[i]) {
      logs << ui::FromPath(log);
    }
    stored.setValue(QString::fromLatin1(kLogs), logs);
  }
  stored.endArray();
  // Pushes the values to the file now rather than when `stored` is destroyed; its status is not
  // read.
  stored.sync();
}

}  // namespace zunkaro
