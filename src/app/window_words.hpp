// The window's words for what the core says in English: why a log, a
// folder or an archive could not be read, the lines that look like message
// headers but are none, a close call of the encoding, and why a save or an
// export failed. The command keeps the core's English; the window shows
// these. Names of files and archive members are kept exactly as given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zunkaro {

namespace io {
class OutputError;
}  // namespace io

struct ReadingSummary;

// The reason in Japanese, UTF-8. A reason is the core's words, maybe with a
// library's words after ": " (libarchive's, zlib's); what the table does not
// know is kept as it is, so that nothing said is lost.
[[nodiscard]] std::string JapaneseReason(std::string_view reason);

// The system's reason for the error number `code` (errno), in Japanese;
// strerror's words for one the table does not know.
[[nodiscard]] std::string JapaneseSystemError(int code);

// "NAME: 理由" for an input left out, its name as the inputs give it.
[[nodiscard]] std::string JapaneseFailure(const std::string& name, std::string_view reason);

// The lines that look like a message header but are none, one "12 行目"
// each ("LOG: 12 行目" when `named`), and "ほかに 3 行" for those beyond the
// lines kept.
[[nodiscard]] std::vector<std::string> JapaneseNearMissListing(const ReadingSummary& summary,
                                                               bool named);

// A log read as Shift-JIS although its bytes are valid in another encoding
// too, by `why`, the detector's sentence: "文字ｺｰﾄﾞの判定は僅差でした。UTF-8
// としても読めますが、Shift-JIS として読みました".
[[nodiscard]] std::string JapaneseCloseCall(std::string_view why);
// The mark of a close call after the encoding's name in the status line.
[[nodiscard]] std::string CloseCallMark();

// A save or an export that failed: "ﾌｧｲﾙ PATH を作成できません: 理由" when
// the file could not be made, "ｽﾄﾘｰﾑへの書き込みｴﾗｰ: PATH: 理由" when writing
// to it failed.
[[nodiscard]] std::string OutputErrorText(const io::OutputError& error);

}  // namespace zunkaro
