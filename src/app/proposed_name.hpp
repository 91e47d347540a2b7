// The file a save or an export proposes for the report shown, named after
// what was opened.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace zunkaro {

// The file for the report of `logs`, in the folder of the first log (beside
// a folder that was opened, never inside it, where it would be read with the
// logs next time), named after the log or archive without its extensions
// (".log", ".tar.gz" ...), or after the folder; several logs after the
// folder that holds the first. "_PERIOD" follows when the report is of one
// period, then `extension` (".txt"): "会議室ログ.txt", "会議室ログ_1996.txt".
// None when there are no logs.
[[nodiscard]] std::filesystem::path ProposedFile(const std::vector<std::filesystem::path>& logs,
                                                 std::string_view period, std::string_view extension);

}  // namespace zunkaro
