/*
 * Puts the English reasons the core and its libraries give for failed reads and writes into
 * Japanese for the window's messages. JapaneseReason tries, in order, the C library's strerror
 * text for the error numbers it knows, the full-match phrase table, the table of heads on their
 * own, and a head followed by ": " with the rest put into Japanese in turn; a reason that matches
 * none stays English. The tables hold Shift-JIS, turned into UTF-8 by ui::Utf8FromShiftJis at each
 * use. The regex tables are compiled once, on the first call. The other functions build near-miss
 * listings, close-call notes and output error lines from the same words.
 */
#include "app/window_words.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "io/output_error.hpp"
#include "run/reading_summary.hpp"
#include "ui/error.hpp"
#include "ui/text.hpp"

namespace zunkaro {
namespace {

// The system's reasons, by error number, in Shift-JIS.
struct SystemWords {
  // An errno value; JapaneseSystemError finds a row by it, and SystemWordsOf by its strerror text.
  int Code;
  // Shift-JIS bytes, converted only when returned.
  std::string_view Japanese;
};

constexpr SystemWords kSystemWords[] = {
    // "ﾌｧｲﾙまたはﾌｫﾙﾀﾞがありません"
    {ENOENT, "\xcc\xa7\xb2\xd9\x82\xdc\x82\xbd\x82\xcd\xcc\xab\xd9\xc0\xde\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    // "ｱｸｾｽが許可されていません"
    {EACCES, "\xb1\xb8\xbe\xbd\x82\xaa\x8b\x96\x89\xc2\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1"},
    // "その操作は許可されていません"
    {EPERM, "\x82\xbb\x82\xcc\x91\x80\x8d\xec\x82\xcd\x8b\x96\x89\xc2\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1"},
    // "ﾌｫﾙﾀﾞです"
    {EISDIR, "\xcc\xab\xd9\xc0\xde\x82\xc5\x82\xb7"},
    // "ﾊﾟｽの途中がﾌｫﾙﾀﾞではありません"
    {ENOTDIR, "\xca\xdf\xbd\x82\xcc\x93r\x92\x86\x82\xaa\xcc\xab\xd9\xc0\xde\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    // "ﾃﾞｨｽｸに空きがありません"
    {ENOSPC, "\xc3\xde\xa8\xbd\xb8\x82\xc9\x8b\xf3\x82\xab\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    // "ﾃﾞｨｽｸの割り当てを超えました"
    {EDQUOT, "\xc3\xde\xa8\xbd\xb8\x82\xcc\x8a\x84\x82\xe8\x93\x96\x82\xc4\x82\xf0\x92\xb4\x82\xa6\x82\xdc\x82\xb5\x82\xbd"},
    // "ﾌｧｲﾙが大きすぎます"
    {EFBIG, "\xcc\xa7\xb2\xd9\x82\xaa\x91\xe5\x82\xab\x82\xb7\x82\xac\x82\xdc\x82\xb7"},
    // "入出力ｴﾗｰです"
    {EIO, "\x93\xfc\x8fo\x97\xcd\xb4\xd7\xb0\x82\xc5\x82\xb7"},
    // "読み取り専用のﾌｧｲﾙｼｽﾃﾑです"
    {EROFS, "\x93\xc7\x82\xdd\x8e\xe6\x82\xe8\x90\xea\x97p\x82\xcc\xcc\xa7\xb2\xd9\xbc\xbd\xc3\xd1\x82\xc5\x82\xb7"},
    // "ﾌｧｲﾙ名が長すぎます"
    {ENAMETOOLONG, "\xcc\xa7\xb2\xd9\x96\xbc\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7"},
    // "ﾘﾝｸの段数が多すぎます"
    {ELOOP, "\xd8\xdd\xb8\x82\xcc\x92i\x90\x94\x82\xaa\x91\xbd\x82\xb7\x82\xac\x82\xdc\x82\xb7"},
    // "開いているﾌｧｲﾙが多すぎます"
    {EMFILE, "\x8aJ\x82\xa2\x82\xc4\x82\xa2\x82\xe9\xcc\xa7\xb2\xd9\x82\xaa\x91\xbd\x82\xb7\x82\xac\x82\xdc\x82\xb7"},
    // "ｼｽﾃﾑ全体で開いているﾌｧｲﾙが多すぎます"
    {ENFILE, "\xbc\xbd\xc3\xd1\x91S\x91\xcc\x82\xc5\x8aJ\x82\xa2\x82\xc4\x82\xa2\x82\xe9\xcc\xa7\xb2\xd9\x82\xaa\x91\xbd\x82\xb7\x82\xac\x82\xdc\x82\xb7"},
    // "ﾒﾓﾘが足りません"
    {ENOMEM, "\xd2\xd3\xd8\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    // "その装置はありません"
    {ENXIO, "\x82\xbb\x82\xcc\x91\x95\x92u\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    // "ﾌｧｲﾙが使用中です"
    {ETXTBSY, "\xcc\xa7\xb2\xd9\x82\xaa\x8eg\x97p\x92\x86\x82\xc5\x82\xb7"},
    // "使用中です"
    {EBUSY, "\x8eg\x97p\x92\x86\x82\xc5\x82\xb7"},
    // "引数が正しくありません"
    {EINVAL, "\x88\xf8\x90\x94\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
};

// One kind of reason: the core's (or a library's) English as a pattern
// matched whole, and its Japanese in Shift-JIS, where %1, %2 and %3 stand
// for the pattern's groups. A group whose bit is set in Reasons is itself a
// reason, put in Japanese in turn; the others (names, numbers) are kept.
struct Phrase {
  // An ECMAScript pattern that must match the whole reason, so a reason with text before or after
  // it does not match this row.
  const char* English;
  std::string_view Japanese;
  // Bit N - 1 is set when group N is itself a reason.
  unsigned Reasons = 0;
};

// The bit for %1, then the bit for %2.
constexpr unsigned kGroup1 = 1U << 0U;
constexpr unsigned kGroup2 = 1U << 1U;

// The first that matches wins. Where they come from: src/io (file_source,
// decompress_source), src/input (archive_reader, inputs), src/encoding
// (transcoder) and src/log (extract_messages); then libarchive's own words.
const Phrase kPhrases[] = {
    // A file, a folder, an archive.
    // "装置です。ﾛｸﾞﾌｧｲﾙではありません"
    {"is a device, not a log file", "\x91\x95\x92u\x82\xc5\x82\xb7\x81" "B\xdb\xb8\xde\xcc\xa7\xb2\xd9\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    // "このﾌｫﾙﾀﾞにはﾛｸﾞも書庫もありません(読まなかったﾌｧｲﾙ %1 件: %2 ほか %3 件)"
    {"no log or archive in this folder \\((\\d+) files? passed over: (.*) and (\\d+) more\\)", "\x82\xb1\x82\xcc\xcc\xab\xd9\xc0\xde\x82\xc9\x82\xcd\xdb\xb8\xde\x82\xe0\x8f\x91\x8c\xc9\x82\xe0\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1(\x93\xc7\x82\xdc\x82\xc8\x82\xa9\x82\xc1\x82\xbd\xcc\xa7\xb2\xd9 %1 \x8c\x8f: %2 \x82\xd9\x82\xa9 %3 \x8c\x8f)"},
    // "このﾌｫﾙﾀﾞにはﾛｸﾞも書庫もありません(読まなかったﾌｧｲﾙ %1 件: %2)"
    {"no log or archive in this folder \\((\\d+) files? passed over: (.*)\\)", "\x82\xb1\x82\xcc\xcc\xab\xd9\xc0\xde\x82\xc9\x82\xcd\xdb\xb8\xde\x82\xe0\x8f\x91\x8c\xc9\x82\xe0\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1(\x93\xc7\x82\xdc\x82\xc8\x82\xa9\x82\xc1\x82\xbd\xcc\xa7\xb2\xd9 %1 \x8c\x8f: %2)"},
    // "このﾌｫﾙﾀﾞにはﾛｸﾞも書庫もありません"
    {"no log or archive in this folder", "\x82\xb1\x82\xcc\xcc\xab\xd9\xc0\xde\x82\xc9\x82\xcd\xdb\xb8\xde\x82\xe0\x8f\x91\x8c\xc9\x82\xe0\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    // "この書庫にはﾛｸﾞがありません"
    {"no log in this archive", "\x82\xb1\x82\xcc\x8f\x91\x8c\xc9\x82\xc9\x82\xcd\xdb\xb8\xde\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    // "空の書庫です"
    {"empty archive", "\x8b\xf3\x82\xcc\x8f\x91\x8c\xc9\x82\xc5\x82\xb7"},
    // "空の圧縮ﾌｧｲﾙです"
    {"empty compressed file", "\x8b\xf3\x82\xcc\x88\xb3\x8fk\xcc\xa7\xb2\xd9\x82\xc5\x82\xb7"},
    // "暗号化されています。先に展開してください"
    {"encrypted; extract it first", "\x88\xc3\x8d\x86\x89\xbb\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B\x90\xe6\x82\xc9\x93W\x8aJ\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2"},
    // "隠しﾌｧｲﾙです"
    {"hidden", "\x89" "B\x82\xb5\xcc\xa7\xb2\xd9\x82\xc5\x82\xb7"},
    // "%1 段より深く入れ子になった書庫です。読みません"
    {"an archive nested deeper than (\\d+) levels, not read", "%1 \x92i\x82\xe6\x82\xe8\x90[\x82\xad\x93\xfc\x82\xea\x8eq\x82\xc9\x82\xc8\x82\xc1\x82\xbd\x8f\x91\x8c\xc9\x82\xc5\x82\xb7\x81" "B\x93\xc7\x82\xdd\x82\xdc\x82\xb9\x82\xf1"},
    // "名前が %1 ﾊﾞｲﾄより長いﾒﾝﾊﾞｰです。読みません"
    {"a member name longer than (\\d+) bytes, not read", "\x96\xbc\x91O\x82\xaa %1 \xca\xde\xb2\xc4\x82\xe6\x82\xe8\x92\xb7\x82\xa2\xd2\xdd\xca\xde\xb0\x82\xc5\x82\xb7\x81" "B\x93\xc7\x82\xdd\x82\xdc\x82\xb9\x82\xf1"},
    // "発言が %1 件を超えています。1 つのﾛｸﾞには %2 件までです"
    {"more than (\\d+) messages; a log may hold at most (\\d+)", "\x94\xad\x8c\xbe\x82\xaa %1 \x8c\x8f\x82\xf0\x92\xb4\x82\xa6\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B1 \x82\xc2\x82\xcc\xdb\xb8\xde\x82\xc9\x82\xcd %2 \x8c\x8f\x82\xdc\x82\xc5\x82\xc5\x82\xb7"},
    // A compressed stream.
    // "%1 のﾃﾞｰﾀ: %2"
    {"(gzip|bzip2|xz|lzma|zstd) data: (.*)", "%1 \x82\xcc\xc3\xde\xb0\xc0: %2", kGroup2},
    // "%1 のﾃﾞｰﾀが壊れています: %2"
    {"(gzip|bzip2|xz|lzma|zstd) data damaged: (.*)", "%1 \x82\xcc\xc3\xde\xb0\xc0\x82\xaa\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7: %2", kGroup2},
    // "%1 のﾃﾞｰﾀが壊れています(ｴﾗｰ %2)"
    {"(gzip|bzip2|xz|lzma|zstd) data damaged \\(error (-?\\d+)\\)", "%1 \x82\xcc\xc3\xde\xb0\xc0\x82\xaa\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7(\xb4\xd7\xb0 %2)"},
    // "%1 のﾃﾞｰﾀが途中で切れています"
    {"(gzip|bzip2|xz|lzma|zstd) data cut short", "%1 \x82\xcc\xc3\xde\xb0\xc0\x82\xaa\x93r\x92\x86\x82\xc5\x90\xd8\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"},
    // "%1 のﾃﾞｰﾀの後に、%1 でないﾊﾞｲﾄが続いています(%2)"
    {"followed by bytes that are no (\\S+) data \\((.*)\\)", "%1 \x82\xcc\xc3\xde\xb0\xc0\x82\xcc\x8c\xe3\x82\xc9\x81" "A%1 \x82\xc5\x82\xc8\x82\xa2\xca\xde\xb2\xc4\x82\xaa\x91\xb1\x82\xa2\x82\xc4\x82\xa2\x82\xdc\x82\xb7(%2)", kGroup2},
    // "CRC が合いません"
    {"CRC mismatch", "CRC \x82\xaa\x8d\x87\x82\xa2\x82\xdc\x82\xb9\x82\xf1"},
    // "長さが合いません"
    {"length mismatch", "\x92\xb7\x82\xb3\x82\xaa\x8d\x87\x82\xa2\x82\xdc\x82\xb9\x82\xf1"},
    // "次のｽﾄﾘｰﾑを始められません"
    {"cannot start again", "\x8e\x9f\x82\xcc\xbd\xc4\xd8\xb0\xd1\x82\xf0\x8en\x82\xdf\x82\xe7\x82\xea\x82\xdc\x82\xb9\x82\xf1"},
    // "CRC が合わないか、ﾌﾞﾛｯｸが壊れています"
    {"CRC mismatch or damaged block", "CRC \x82\xaa\x8d\x87\x82\xed\x82\xc8\x82\xa2\x82\xa9\x81" "A\xcc\xde\xdb\xaf\xb8\x82\xaa\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"},
    // "ﾁｪｯｸが合わないか、ﾃﾞｰﾀが壊れています"
    {"check mismatch or damaged data", "\xc1\xaa\xaf\xb8\x82\xaa\x8d\x87\x82\xed\x82\xc8\x82\xa2\x82\xa9\x81" "A\xc3\xde\xb0\xc0\x82\xaa\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"},
    // "知らないｵﾌﾟｼｮﾝが使われています"
    {"options this reader does not know", "\x92m\x82\xe7\x82\xc8\x82\xa2\xb5\xcc\xdf\xbc\xae\xdd\x82\xaa\x8eg\x82\xed\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"},
    // "展開に %1 MiB を超えるﾒﾓﾘが要ります"
    {"needs more than (\\d+) MiB to be decompressed", "\x93W\x8aJ\x82\xc9 %1 MiB \x82\xf0\x92\xb4\x82\xa6\x82\xe9\xd2\xd3\xd8\x82\xaa\x97v\x82\xe8\x82\xdc\x82\xb7"},
    // "ｽﾄﾘｰﾑの頭がありません"
    {"no (?:bzip2 )?stream header", "\xbd\xc4\xd8\xb0\xd1\x82\xcc\x93\xaa\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    // "展開が進みません"
    {"the decompressor is stuck", "\x93W\x8aJ\x82\xaa\x90i\x82\xdd\x82\xdc\x82\xb9\x82\xf1"},
    // A log in another encoding than Shift-JIS.
    // "%1(%2 行目、先頭から %3 ﾊﾞｲﾄ目)"
    {"(.+) at line (\\d+), byte offset (\\d+)", "%1(%2 \x8ds\x96\xda\x81" "A\x90\xe6\x93\xaa\x82\xa9\x82\xe7 %3 \xca\xde\xb2\xc4\x96\xda)", kGroup1},
    // "%1 として正しくありません"
    {"invalid (UTF-8|EUC-JP|ISO-2022-JP)(?:: .*| katakana| two-byte character)?", "%1 \x82\xc6\x82\xb5\x82\xc4\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    // "%1 として正しくありません"
    {"escape sequence inside an (ISO-2022-JP) character", "%1 \x82\xc6\x82\xb5\x82\xc4\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    // "ISO-2022-JP の知らないｴｽｹｰﾌﾟｼｰｹﾝｽです"
    {"unknown ISO-2022-JP escape sequence", "ISO-2022-JP \x82\xcc\x92m\x82\xe7\x82\xc8\x82\xa2\xb4\xbd\xb9\xb0\xcc\xdf\xbc\xb0\xb9\xdd\xbd\x82\xc5\x82\xb7"},
    // "ﾛｸﾞの終わりで %1 の文字が途中で切れています"
    {"incomplete (\\S+) character(?: or escape sequence)? at the end of the log", "\xdb\xb8\xde\x82\xcc\x8fI\x82\xed\x82\xe8\x82\xc5 %1 \x82\xcc\x95\xb6\x8e\x9a\x82\xaa\x93r\x92\x86\x82\xc5\x90\xd8\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"},
    // libarchive's words after the core's.
    // "対応していない圧縮方式です(%1 %2)"
    {"Unsupported (.+) compression method (.+)", "\x91\xce\x89\x9e\x82\xb5\x82\xc4\x82\xa2\x82\xc8\x82\xa2\x88\xb3\x8fk\x95\xfb\x8e\xae\x82\xc5\x82\xb7(%1 %2)"},
    // "途中で切れています"
    {"Truncated .*", "\x93r\x92\x86\x82\xc5\x90\xd8\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"},
    // "CRC が合いません"
    {"[^:]*(?:bad CRC|CRC error).*", "CRC \x82\xaa\x8d\x87\x82\xa2\x82\xdc\x82\xb9\x82\xf1"},
    // "展開できません"
    {"[^:]*decompression failed.*", "\x93W\x8aJ\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"},
};

// The core's words that a library's may follow, after ": ".
const Phrase kHeads[] = {
    // "書庫として読めません"
    {"cannot be read as an archive", "\x8f\x91\x8c\xc9\x82\xc6\x82\xb5\x82\xc4\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1"},
    // "書庫が壊れているか、途中で切れています"
    {"damaged or cut short", "\x8f\x91\x8c\xc9\x82\xaa\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xe9\x82\xa9\x81" "A\x93r\x92\x86\x82\xc5\x90\xd8\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"},
    // "最後まで読めません"
    {"cannot be read to its end", "\x8d\xc5\x8c\xe3\x82\xdc\x82\xc5\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1"},
    // "読み込みｴﾗｰ"
    {"read error", "\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\xb4\xd7\xb0"},
    // "先頭から読み直せません"
    {"cannot read again from the start", "\x90\xe6\x93\xaa\x82\xa9\x82\xe7\x93\xc7\x82\xdd\x92\xbc\x82\xb9\x82\xdc\x82\xb9\x82\xf1"},
};

// The patterns, made once; the window reads its reasons on the GUI thread.
struct Compiled {
  // Compiled with std::regex::optimize, as matching runs on every reason shown.
  std::regex Pattern;
  // Points into kPhrases or kHeads, which live for the whole run.
  const Phrase* Words;
};

// One Compiled per row, in the table's order, since Matched relies on that order.
template <std::size_t N>
[[nodiscard]] std::vector<Compiled> Compile(const Phrase (&phrases)[N]) {
  std::vector<Compiled> compiled;
  for (const Phrase& phrase : phrases) {
    compiled.push_back({std::regex(phrase.English, std::regex::ECMAScript | std::regex::optimize), &phrase});
  }
  return compiled;
}

// `japanese` (Shift-JIS) with each %N replaced by group N of `match`, in
// one pass, so that a group's own "%2" stays text.
[[nodiscard]] std::string Filled(const Phrase& phrase, const std::smatch& match) {
  // The scan for %N runs over the UTF-8 text, and the result is UTF-8.
  const std::string japanese = ui::Utf8FromShiftJis(phrase.Japanese);
  std::string text;
  for (std::size_t i = 0; i < japanese.size(); ++i) {
    // At the end `next` is NUL, so a trailing '%' is copied as plain text.
    const char next = i + 1 < japanese.size() ? japanese[i + 1] : '\0';
    if (japanese[i] != '%' || next < '1' || next > '9') {
      text += japanese[i];
      continue;
    }
    // A digit 1 to 9 after '%'; it is consumed below, so "%1" never stays in the text.
    const auto group = static_cast<std::size_t>(next - '0');
    // A group beyond the pattern's count gives an empty part; an optional group that did not take
    // part also gives "".
    const std::string part = group < match.size() ? match[group].str() : std::string();
    // Example: "gzip data: CRC mismatch" matches the row with kGroup2; %1 is "gzip" as it stands,
    // and %2 goes through JapaneseReason, where "CRC mismatch" finds its own row.
    const bool reason = (phrase.Reasons & (1U << (group - 1))) != 0;
    text += reason ? JapaneseReason(part) : part;
    ++i;
  }
  return text;
}

// The Japanese of `reason` when one of `table` matches it whole.
[[nodiscard]] std::optional<std::string> Matched(const std::vector<Compiled>& table,
                                                 const std::string& reason) {
  // The match refers into `reason`, so Filled runs before it returns and while the string still
  // exists.
  std::smatch match;
  // The first matching row wins, so a table lists a specific pattern before a general one: the
  // folder message ending "and N more" comes before the one with the file list alone, whose (.*)
  // would otherwise take in "and N more".
  for (const Compiled& row : table) {
    if (std::regex_match(reason, match, row.Pattern)) {
      return Filled(*row.Words, match);
    }
  }
  return std::nullopt;
}

// The system's words for `reason`, when it is strerror's for a number the
// table knows (in whatever language the C library speaks now).
[[nodiscard]] std::optional<std::string> SystemWordsOf(std::string_view reason) {
  // Compares the whole text with strerror's text in the current locale; a text from another locale
  // or with extra words does not match.
  for (const SystemWords& words : kSystemWords) {
    if (reason == std::strerror(words.Code)) {
      return ui::Utf8FromShiftJis(words.Japanese);
    }
  }
  return std::nullopt;
}

// "ほかに %1 行"
constexpr std::string_view kMoreNearMisses = "\x82\xd9\x82\xa9\x82\xc9 %1 \x8ds";
// "%1 行目"
constexpr std::string_view kNearMissLine = "%1 \x8ds\x96\xda";
// "文字ｺｰﾄﾞの判定は僅差でした。%1 としても読めますが、Shift-JIS として読みました"
constexpr std::string_view kCloseCall = "\x95\xb6\x8e\x9a\xba\xb0\xc4\xde\x82\xcc\x94\xbb\x92\xe8\x82\xcd\x8b\xcd\x8d\xb7\x82\xc5\x82\xb5\x82\xbd\x81" "B%1 \x82\xc6\x82\xb5\x82\xc4\x82\xe0\x93\xc7\x82\xdf\x82\xdc\x82\xb7\x82\xaa\x81" "AShift-JIS \x82\xc6\x82\xb5\x82\xc4\x93\xc7\x82\xdd\x82\xdc\x82\xb5\x82\xbd";
// "(僅差)"
constexpr std::string_view kCloseMark = "(\x8b\xcd\x8d\xb7)";
// "ｽﾄﾘｰﾑへの書き込みｴﾗｰ"
constexpr std::string_view kWriteError = "\xbd\xc4\xd8\xb0\xd1\x82\xd6\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd\xb4\xd7\xb0";

// The text must contain "%1"; only its first occurrence is replaced by the decimal number.
[[nodiscard]] std::string WithNumber(std::string_view sjis, std::int64_t number) {
  std::string text = ui::Utf8FromShiftJis(sjis);
  text.replace(text.find("%1"), 2, std::to_string(number));
  return text;
}

}  // namespace

// The statics are built on the first call, and the search order below decides which words win.
std::string JapaneseReason(std::string_view reason) {
  static const std::vector<Compiled> phrases = Compile(kPhrases);
  static const std::vector<Compiled> heads = Compile(kHeads);
  // A whole strerror text comes first, so it is never taken for one of the phrase patterns.
  if (std::optional<std::string> system = SystemWordsOf(reason)) {
    return *system;
  }
  const std::string english(reason);
  if (std::optional<std::string> japanese = Matched(phrases, english)) {
    return *japanese;
  }
  // A head on its own, with nothing after it.
  if (std::optional<std::string> head = Matched(heads, english)) {
    return *head;
  }
  // The core's words, then another's: each in turn.
  const std::size_t colon = english.find(": ");
  if (colon != std::string::npos) {
    if (std::optional<std::string> head = Matched(heads, english.substr(0, colon))) {
      return *head + ": " + JapaneseReason(english.substr(colon + 2));
    }
  }
  // A reason that matches nothing comes back unchanged, in English.
  return english;
}

// A known number gives the table's words; any other gives strerror's text in the current locale.
std::string JapaneseSystemError(int code) {
  for (const SystemWords& words : kSystemWords) {
    if (words.Code == code) {
      return ui::Utf8FromShiftJis(words.Japanese);
    }
  }
  return std::strerror(code);
}

// The name is kept as given; only the reason is put into Japanese.
std::string JapaneseFailure(const std::string& name, std::string_view reason) {
  return name + ": " + JapaneseReason(reason);
}

std::vector<std::string> JapaneseNearMissListing(const ReadingSummary& summary, bool named) {
  // Gives NearMissListing the Japanese words for a listed line number and for the count of lines
  // left unlisted, each filled in by WithNumber.
  static constexpr NearMissWords kWords{
      .Line = [](std::int64_t line) { return WithNumber(kNearMissLine, line); },
      .More = [](std::int64_t unlisted) { return WithNumber(kMoreNearMisses, unlisted); }};
  return NearMissListing(summary, named, kWords);
}

std::string JapaneseCloseCall(std::string_view why) {
  // The detector names the encoding that lost: "the bytes are valid UTF-8
  // too, but ...".
  const std::string_view other = why.find("valid EUC-JP too") != std::string_view::npos ? "EUC-JP" : "UTF-8";
  std::string text = ui::Utf8FromShiftJis(kCloseCall);
  // The losing encoding's name replaces the first "%1" in the converted text.
  text.replace(text.find("%1"), 2, other);
  return text;
}

// Converted at each call, the same way as the other words.
std::string CloseCallMark() { return ui::Utf8FromShiftJis(kCloseMark); }

std::string OutputErrorText(const io::OutputError& error) {
  const std::string reason = JapaneseSystemError(error.code());
  // A failure to create the file gets ui::CannotCreateText; any other step gets the write-error
  // words, then the name, then the reason.
  if (error.step() == io::OutputError::Step::kCreate) {
    return ui::CannotCreateText(error.name(), reason);
  }
  return ui::Utf8FromShiftJis(kWriteError) + ": " + error.name() + ": " + reason;
}

}  // namespace zunkaro
