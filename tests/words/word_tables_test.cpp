// The tables of words and faces, held against a literal, slow reading of
// their rules over random logs: in every encoding, whole and by period,
// within a date range, with repeated messages counted once, on one thread
// and on several, one log at a time and merged.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "calendar/period.hpp"
#include "calendar/real_date.hpp"
#include "cli/command_run.hpp"
#include "encoding/utf8.hpp"
#include "messages/fold.hpp"
#include "support/encoded_logs.hpp"
#include "support/log_builder.hpp"
#include "words/mecab_words.hpp"

namespace zunkaro {
namespace {

using Json = nlohmann::ordered_json;
using testing::RunCommand;
using testing::TempFile;

// ---------------------------------------------------------------------------
// The rules, read literally.

bool IsKanjiChar(char32_t c) {
  // The three ideograph blocks, with 々, 〆 and ヶ counted as kanji too, so that 人々 and ヶ月 each stay
  // one kanji run instead of breaking at the mark.
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
         c == U'々' || c == U'〆' || c == U'ヶ';
}
// ヶ is left out here because IsKanjiChar already claims it, so each character has exactly one
// class.
bool IsKatakanaLetterChar(char32_t c) { return c >= 0x30A1 && c <= 0x30FA && c != U'ヶ'; }
// Only ASCII letters and digits; full-width forms such as ＡＢＣ reach this class only after NFKC
// folding has turned them into ABC.
bool IsAsciiAlnum(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// 1 kanji, 2 katakana, 3 Latin, 0 anything else.
int ClassOfChar(char32_t c) {
  if (IsKanjiChar(c)) return 1;
  // The long-vowel and iteration marks join a katakana run, so パソコン stays whole and ーー forms a run
  // that LiteralWords then drops.
  if (IsKatakanaLetterChar(c) || c == U'ー' || c == U'ヽ' || c == U'ヾ') return 2;
  if (IsAsciiAlnum(c)) return 3;
  // Hiragana, punctuation and spaces are class 0: they only separate runs and never become words.
  return 0;
}

// Decodes well-formed UTF-8 by the lead byte alone; for example, 0xE3 gives n = 3, keeps its low
// four bits, then shifts in six bits from each of the two continuation bytes.
std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    out += c;
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// The inverse of CodePoints, by way of AppendCodePoint.
std::string Utf8Of(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) AppendCodePoint(out, c);
  return out;
}

// Begin and End are code-point indices into the folded text, so LiteralScopes can blank the face
// out before it reads words.
struct LiteralFace {
  std::string Text;
  std::string Kind;
  std::size_t Begin, End;
};

// Scans left to right. At each place it tries a kanji mark, then a bracketed face with or without
// a prefix, then a run of eye characters. Each match consumes its span, so faces never overlap.
std::vector<LiteralFace> LiteralFaces(const std::u32string& t) {
  std::vector<LiteralFace> faces;
  // Inside a bracketed face, only these katakana and these ASCII letters are allowed; any other
  // letter rejects the face.
  const std::u32string allowedKatakana = U"ノツシ";
  const std::u32string allowedLetters = U"oxTvmw";
  // Up to three of these may follow the closing bracket, and one of these may come before the
  // opening one.
  const std::u32string suffixes = U";ゞヾノ/♪m";
  const std::u32string prefixes = U"mヽ\\";
  std::size_t i = 0;
  while (i < t.size()) {
    // Exactly one kanji in brackets is a mark: (笑) is one, but (笑笑) is neither a mark nor a face,
    // because a kanji inside rejects a face.
    if (i + 2 < t.size() && t[i] == U'(' && IsKanjiChar(t[i + 1]) && t[i + 2] == U')') {
      faces.push_back({Utf8Of(t.substr(i, 3)), "mark", i, i + 3});
      i += 3;
      continue;
    }
    bool found = false;
    // The prefixed form is tried first, so m(_ _)m takes its leading m; continue falls through to
    // the unprefixed try.
    for (const bool prefixed : {true, false}) {
      std::size_t open = i;
      if (prefixed) {
        if (prefixes.find(t[i]) == std::u32string::npos) continue;
        open = i + 1;
      }
      if (open >= t.size() || t[open] != U'(') continue;
      // The face ends at the first ')' after the opening one; a '(' inside rejects it, so "((("
      // never opens a face.
      const std::size_t close = t.find(U')', open + 1);
      if (close == std::u32string::npos) continue;
      const std::u32string inner = t.substr(open + 1, close - open - 1);
      // The inside must be 1 to 12 code points long.
      if (inner.empty() || inner.size() > 12) continue;
      // An inside made only of spaces, as in "( )", is refused.
      bool ok = inner.find_first_not_of(U' ') != std::u32string::npos;
      for (const char32_t c : inner) {
        // Hiragana, kanji or a line break inside rejects the face, so words written in brackets
        // stay words.
        if (c == U'(' || c == U'\n' || (c >= 0x3041 && c <= 0x309F) || IsKanjiChar(c)) ok = false;
        if (IsKatakanaLetterChar(c) && allowedKatakana.find(c) == std::u32string::npos) ok = false;
        if (IsAsciiAlnum(c) && allowedLetters.find(c) == std::u32string::npos) ok = false;
      }
      if (!ok) continue;
      std::size_t end = close + 1;
      while (end < t.size() && end < close + 4 && suffixes.find(t[end]) != std::u32string::npos) ++end;
      faces.push_back({Utf8Of(t.substr(i, end - i)), "face", i, end});
      i = end;
      found = true;
      break;
    }
    if (found) continue;
    std::size_t end = i;
    while (end < t.size() && std::u32string_view(U"^_;-").find(t[end]) != std::u32string::npos) ++end;
    if (end > i) {
      const auto eyes = std::count_if(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(end),
                                      [](char32_t c) { return c == U'^' || c == U';'; });
      // "^^;" has length 3 and three eyes, so it is a face; ";_;" has two eyes; "^_" has one and
      // is not. The run is consumed either way.
      if (end - i >= 2 && eyes >= 2) faces.push_back({Utf8Of(t.substr(i, end - i)), "face", i, end});
      i = end;
      continue;
    }
    // No face starts at this code point.
    ++i;
  }
  return faces;
}

// Takes the text by value so it can lower-case ASCII before splitting it into maximal runs of one
// class.
std::vector<std::string> LiteralWords(std::u32string t) {
  std::vector<std::string> words;
  for (char32_t& c : t) {
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  }
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t end = i + 1;
    while (end < t.size() && ClassOfChar(t[end]) == ClassOfChar(t[i])) ++end;
    if (ClassOfChar(t[i]) != 0) {
      // Long runs are cut into pieces of 64 code points: a run of 70 kanji gives pieces of 64 and
      // 6.
      for (std::size_t at = i; at < end; at += 64) {
        const std::u32string piece = t.substr(at, std::min<std::size_t>(64, end - at));
        // Single code points are no word, including a 1-code-point tail left after a 64-piece cut,
        // as with a run of 65.
        if (piece.size() < 2) continue;
        // A piece of digits only, such as 1997, is dropped; pc98 is mixed and kept.
        if (piece.find_first_not_of(U"0123456789") == std::u32string::npos) continue;
        // A piece made only of long-vowel marks, such as ーー, is dropped.
        if (piece.find_first_not_of(U"ー") == std::u32string::npos) continue;
        words.push_back(Utf8Of(piece));
      }
    }
    i = end;
  }
  return words;
}

// ---------------------------------------------------------------------------
// Random forums, each message known as written.

struct Message {
  // The number written in the message's header.
  int Number;
  std::string UserId;
  std::string Handle;  // UTF-8
  testing::Date Date;
  // Written into the log only as the title 発言者削除; the literal reading skips such messages.
  bool PosterDeleted;
  std::vector<std::string> Lines;  // UTF-8
};

// A message's text as the store keeps it: each line without its trailing
// ASCII spaces, joined by LF, no trailing empty lines.
std::string TextOf(const Message& m) {
  // Builds the text line by line, so an empty line still adds its LF before the trailing ones are
  // cut.
  std::string text;
  for (std::string line : m.Lines) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Fragments picked to reach the rules' edges: half and full width, digits only, long-vowel marks
// only, ヶ and 々, marks, faces, and stray brackets and eye characters.
const std::vector<std::string> kPieces = {
    "東京", "会議室", "喫茶店", "パソコン", "ﾊﾟｿｺﾝ", "ｵﾌ", "ＡＢＣ", "Hello", "NIFTY", "pc98", "1997", "ーー",
    "ヶ月", "人々", "Taro", "の", "です", "ね", "、", "。", " ", "　", "(笑)", "(爆)", "(^_^)", "(^^;", "^^;", "^_^",
    ";_;", "m(_ _)m", "ヽ(´ー`)ノ", "(T_T)", "(^o^)/", "(", ")", "^", "_", ";", "-", "m", "o", "ノ", "ゞ", "♪",
    "/", "￣", "ツ", "x", "(((", "ﾊﾞｶ", "ＳＯＳ", "ミカン"};

std::vector<Message> RandomMessages(std::mt19937& random, int count, int firstNumber) {
  // Both bounds are inclusive.
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const std::vector<std::string> ids = {"AAA00001", "BBB00002", "CCC00003", "DDD00004", "EEE00005", "********"};
  const std::vector<std::string> handles = {"みかん", "ミカン", "ＴＡＲＯ", "ゆきだるま", "NEKO"};
  std::vector<Message> messages;
  for (int n = 0; n < count; ++n) {
    Message m;
    m.Number = firstNumber + n;
    // The hidden ID ******** comes up only when the inner pick is 0 and the outer one lands on 5:
    // about 1 message in 60.
    m.UserId = ids[static_cast<std::size_t>(pick(0, pick(0, 9) == 0 ? 5 : 4))];
    m.Handle = handles[static_cast<std::size_t>(pick(0, 4))];
    // About 1 message in 16 gets month 13, which has no real date; a date range then drops it, and
    // a split files it under the period made from an empty date.
    const bool odd = pick(0, 15) == 0;
    m.Date = testing::Date{pick(96, 99), odd ? 13 : pick(1, 12), pick(1, 28), pick(0, 23), pick(0, 59)};
    // About 1 message in 13 is deleted by its poster.
    m.PosterDeleted = pick(0, 12) == 0;
    const int lines = pick(0, 4);
    for (int l = 0; l < lines; ++l) {
      std::string line;
      const int pieces = pick(0, 14);
      for (int p = 0; p < pieces; ++p) line += kPieces[static_cast<std::size_t>(pick(0, static_cast<int>(kPieces.size()) - 1))];
      // About 1 line in 31 gets 70 kanji at its end, to reach the cut at 64.
      if (pick(0, 30) == 0) {
        for (int k = 0; k < 70; ++k) line += "漢";
      }
      // About 1 line in 6 gets trailing spaces, which TextOf must trim.
      if (pick(0, 5) == 0) line += "  ";
      m.Lines.push_back(line);
    }
    messages.push_back(std::move(m));
  }
  return messages;
}

// Writes each message with a short header, using the title 発言者削除 for a poster-deleted message.
std::string LogOf(const std::vector<Message>& messages) {
  testing::LogBuilder log;
  for (const Message& m : messages) {
    log.ShortHeader(m.Number, m.UserId, m.Handle, m.PosterDeleted ? "発言者削除" : "Re: 話", m.Date);
    for (const std::string& line : m.Lines) log.Body(line);
    log.Separator();
  }
  return log.Bytes();
}

// ---------------------------------------------------------------------------
// The tables, by the literal reading.

struct Plan {
  // Mirrors the command's options; ArgsOf turns it into arguments. Top 0 passes no --top, and
  // Ordered then keeps 100 rows.
  By Split = By::kNone;
  std::optional<RealDate> Since = std::nullopt;
  std::optional<RealDate> Until = std::nullopt;
  bool Pseudonyms = false;
  std::int32_t Top = 0;
};

// One word's or face's figures within a scope.
struct WordFigures {
  std::int64_t Count = 0;
  std::set<int> Messages;  // by place in the forum: a repeat is another message
  std::set<std::string> Posters;
  // Set only for faces: "mark" or "face".
  std::string Kind;
};

// Everything one period, or the whole log, adds up to.
struct Scope {
  std::map<std::string, WordFigures> Words;
  std::map<std::string, WordFigures> Faces;
  std::map<std::string, std::map<std::string, std::int64_t>> ByUser;  // user → word → count
};

// Folds a handle as words are folded, NFKC then ASCII lower case, so ＴＡＲＯ becomes taro and ﾊﾟｿｺﾝ
// becomes パソコン.
std::string FoldedHandleOf(const std::string& handle) {
  std::u32string t = CodePoints(*NfkcUtf8(handle));
  for (char32_t& c : t) {
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  }
  return Utf8Of(t);
}

// Each scope's figures, by the period's name ("" for the whole).
std::map<std::string, Scope> LiteralScopes(const std::vector<Message>& messages, const Plan& plan) {
  // Keyed by period name; a std::map keeps them sorted, which ExpectTable relies on for line
  // order.
  std::map<std::string, Scope> scopes;
  std::set<std::string> handles;
  for (std::size_t serial = 0; serial < messages.size(); ++serial) {
    const Message& m = messages[serial];
    // A hidden or deleted message adds nothing: no words, no faces, and not its handle.
    if (m.UserId == "********" || m.PosterDeleted) continue;
    const std::optional<RealDate> date = RealDateOf(m.Date.Year, m.Date.Month, m.Date.Day);
    if (plan.Since || plan.Until) {
      // Once either bound is set, an undated message such as month 13 is excluded.
      if (!date || (plan.Since && *date < *plan.Since) || (plan.Until && *plan.Until < *date)) continue;
    }
    // Handles are collected only from counted messages in range, across every scope.
    handles.insert(FoldedHandleOf(m.Handle));
    // With no split, the single scope's key is "".
    const std::string key = plan.Split == By::kNone ? "" : Period::Of(date, plan.Split).Name();
    Scope& scope = scopes[key];
    // Counts are taken on the NFKC-folded text, so width variants meet as one word.
    std::u32string text = CodePoints(*NfkcUtf8(TextOf(m)));
    for (const LiteralFace& face : LiteralFaces(text)) {
      WordFigures& f = scope.Faces[face.Text];
      ++f.Count;
      f.Messages.insert(static_cast<int>(serial));
      f.Posters.insert(m.UserId);
      f.Kind = face.Kind;
      // Blanks each face's span to spaces, which are class 0, so the face's letters never become
      // words: "(^o^)ok" leaves only "ok".
      for (std::size_t i = face.Begin; i < face.End; ++i) text[i] = U' ';
    }
    for (const std::string& word : LiteralWords(text)) {
      WordFigures& f = scope.Words[word];
      ++f.Count;
      f.Messages.insert(static_cast<int>(serial));
      f.Posters.insert(m.UserId);
      // Per-user counts, the input to the user-words scores.
      ++scope.ByUser[m.UserId][word];
    }
  }
  // A pseudonymous run removes any word equal to any counted poster's folded handle, from every
  // scope's totals and from each user's counts.
  if (plan.Pseudonyms) {
    for (auto& [key, scope] : scopes) {
      for (const std::string& handle : handles) {
        scope.Words.erase(handle);
        for (auto& [user, words] : scope.ByUser) words.erase(handle);
      }
    }
  }
  return scopes;
}

// Sorts by count, then by number of messages, both descending. stable_sort keeps the map's
// code-point order for full ties.
std::vector<std::pair<std::string, WordFigures>> Ordered(const std::map<std::string, WordFigures>& figures,
                                                          std::int32_t top) {
  std::vector<std::pair<std::string, WordFigures>> rows(figures.begin(), figures.end());
  std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
    if (x.second.Count != y.second.Count) return x.second.Count > y.second.Count;
    return x.second.Messages.size() > y.second.Messages.size();  // then the map's order: by code point
  });
  // Top 0 means 100 rows.
  rows.resize(std::min<std::size_t>(rows.size(), static_cast<std::size_t>(top == 0 ? 100 : top)));
  return rows;
}

// Three decimals, as the program prints scores.
std::string Score(double g2) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.3f", g2);
  return text.data();
}

// The JSON lines of one table of one scope, without "log".
std::vector<std::string> LiteralLines(const Scope& scope, const std::string& period, const std::string& table,
                                      const Plan& plan, const std::vector<std::string>& ranking) {
  // Rebuilds the program's JSON text field by field, in the program's key order.
  std::vector<std::string> lines;
  const auto start = [&] {
    Json line = Json::object();
    // The "period" key appears only for a split.
    if (!period.empty()) line["period"] = period;
    return line;
  };
  if (table == "words" || table == "faces") {
    const bool faces = table == "faces";
    for (const auto& [text, f] : Ordered(faces ? scope.Faces : scope.Words, plan.Top)) {
      Json line = start();
      line[faces ? "face" : "word"] = text;
      if (faces) line["kind"] = f.Kind;
      line["count"] = f.Count;
      line["messages"] = f.Messages.size();
      line["posters"] = f.Posters.size();
      lines.push_back(line.dump());
    }
    return lines;
  }
  // Totals over all users in this scope; these are the background for each user's score.
  std::map<std::string, std::int64_t> wordTotal;
  std::int64_t total = 0;
  for (const auto& [user, words] : scope.ByUser) {
    for (const auto& [word, n] : words) {
      wordTotal[word] += n;
      total += n;
    }
  }
  // Users come in the ranking's order; Top limits the number of users, not their words.
  for (std::size_t u = 0; u < ranking.size() && (plan.Top == 0 || u < static_cast<std::size_t>(plan.Top)); ++u) {
    const std::string& user = ranking[u];
    Json line = start();
    line["user_id"] = user;
    std::string words = "[";
    const auto own = scope.ByUser.find(user);
    if (own != scope.ByUser.end()) {
      std::int64_t c = 0;
      // c is this user's total word count, d everyone else's.
      for (const auto& [word, n] : own->second) c += n;
      const std::int64_t d = total - c;
      std::vector<std::tuple<double, std::int64_t, std::string>> rows;
      for (const auto& [word, a] : own->second) {
        const std::int64_t b = wordTotal[word] - a;
        // A word is kept only if others wrote words, the user wrote it at least twice, and the
        // user's rate beats the others'. Example: with c = 4 and d = 3, 通信 has a = 2 and b = 0, so
        // 0.5 > 0.
        if (d == 0 || a < 2 || static_cast<double>(a) / static_cast<double>(c) <= static_cast<double>(b) / static_cast<double>(d)) continue;
        const double e1 = static_cast<double>(c) * static_cast<double>(a + b) / static_cast<double>(c + d);
        const double e2 = static_cast<double>(d) * static_cast<double>(a + b) / static_cast<double>(c + d);
        // This is G². Tracing 通信: e1 = 4·2/7 ≈ 1.143, and g2 = 2·2·ln(2/1.143) ≈ 2.238, the figure
        // in InEveryForm.
        const double g2 = 2 * ((a == 0 ? 0 : static_cast<double>(a) * std::log(static_cast<double>(a) / e1)) +
                               (b == 0 ? 0 : static_cast<double>(b) * std::log(static_cast<double>(b) / e2)));
        rows.emplace_back(g2, a, word);
      }
      // Highest score first, then highest count, then the word in byte order.
      std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
        if (std::get<0>(x) != std::get<0>(y)) return std::get<0>(x) > std::get<0>(y);
        if (std::get<1>(x) != std::get<1>(y)) return std::get<1>(x) > std::get<1>(y);
        return std::get<2>(x) < std::get<2>(y);
      });
      // At most ten words per user.
      for (std::size_t k = 0; k < rows.size() && k < 10; ++k) {
        words += (k == 0 ? "" : ",") + Json{{"word", std::get<2>(rows[k])}, {"count", std::get<1>(rows[k])}}.dump();
        // Splices the score in as its own %.3f text, before the object's closing brace, so it
        // matches the printed figure rather than Json's rendering of a double.
        words.insert(words.size() - 1, ",\"score\":" + Score(std::get<0>(rows[k])));
      }
    }
    words += "]";
    std::string text = line.dump();
    // Splices the array before the final brace, with a comma only if the object already has keys
    // (anything longer than "{}").
    text.insert(text.size() - 1, std::string(text.size() > 2 ? "," : "") + "\"words\":" + words);
    lines.push_back(text);
  }
  return lines;
}

// The program's line without its "log" and "handle", its figures as
// printed ("0.090" stays so).
std::string WithoutLog(std::string line) {
  // Removes fields by editing the text; a parse and dump would reformat numbers such as 0.090.
  const Json json = Json::parse(line);
  for (const char* key : {"log", "handle"}) {
    if (!json.contains(key)) continue;
    // The replace handler lets dump substitute invalid UTF-8 instead of throwing; if the rebuilt
    // field is not found, the line is left as it is.
    const std::string field = "\"" + std::string(key) + "\":" + json[key].dump(-1, ' ', false, Json::error_handler_t::replace);
    const std::size_t at = line.find(field);
    if (at == std::string::npos) continue;
    // With the comma after it, or before it when it is last.
    if (line[at + field.size()] == ',') {
      line.erase(at, field.size() + 1);
    } else {
      // The field is last, so the comma before it goes.
      line.erase(at - 1, field.size() + 1);
    }
  }
  return line;
}

// One entry per LF-terminated line; an empty output gives none.
std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    lines.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::vector<std::string> ArgsOf(const Plan& plan) {
  std::vector<std::string> args = {"--format=json"};
  if (plan.Split == By::kYear) args.emplace_back("--by=year");
  if (plan.Split == By::kMonth) args.emplace_back("--by=month");
  // Dates go to the command in ISO form.
  if (plan.Since) args.push_back("--since=" + IsoDate(*plan.Since));
  if (plan.Until) args.push_back("--until=" + IsoDate(*plan.Until));
  if (plan.Pseudonyms) args.emplace_back("--pseudonymize=key");
  if (plan.Top != 0) args.push_back("--top=" + std::to_string(plan.Top));
  return args;
}

// The users of each scope in the order of the ranking, from the program's
// users table.
std::map<std::string, std::vector<std::string>> Rankings(std::vector<std::string> args) {
  // Drops --top and --table so the command prints its default users table, whose ranking lists
  // every user of each scope.
  std::erase_if(args, [](const std::string& a) { return a.starts_with("--top") || a.starts_with("--table"); });
  std::map<std::string, std::vector<std::string>> rankings;
  for (const std::string& line : Lines(RunCommand(args).Out)) {
    const Json json = Json::parse(line);
    // An unsplit run has no "period"; its users go under "", as in LiteralScopes.
    std::vector<std::string>& users = rankings[json.value("period", "")];
    for (const Json& user : json["users"]) users.push_back(user["user_id"]);
  }
  return rankings;
}

// What the program prints of `table` for the messages of one log or one
// merge, against the literal reading of them.
void ExpectTable(const std::vector<std::string>& programLines, const std::vector<Message>& messages,
                 const std::string& table, const Plan& plan, const std::map<std::string, std::vector<std::string>>& rankings) {
  // The literal lines of every scope, in the map's period order.
  std::vector<std::string> expected;
  for (const auto& [period, scope] : LiteralScopes(messages, plan)) {
    const auto ranking = rankings.find(period);
    for (std::string& line : LiteralLines(scope, period, table, plan,
                                          ranking == rankings.end() ? std::vector<std::string>() : ranking->second)) {
      expected.push_back(std::move(line));
    }
  }
  std::vector<std::string> printed;
  // The literal reading has no "log" or "handle", so these are removed from the program's lines.
  for (const std::string& line : programLines) printed.push_back(WithoutLog(line));
  // Scopes come in time order, the unknown period last; the literal map's
  // order puts "unknown" after the digits too.
  ASSERT_EQ(printed.size(), expected.size()) << table;
  // Lines are compared one by one, so a failure names the table and the line index.
  for (std::size_t i = 0; i < printed.size(); ++i) EXPECT_EQ(printed[i], expected[i]) << table << " line " << i;
}

TEST(WordTables, HoldToTheLiteralRulesOverRandomLogs) {
  // Each plan reaches one option path: whole, by year, by month with a top, a date range, and
  // pseudonyms with a top.
  const std::vector<Plan> plans = {
      Plan{},
      Plan{.Split = By::kYear},
      Plan{.Split = By::kMonth, .Top = 3},
      Plan{.Since = RealDate{1997, 3, 1}, .Until = RealDate{1998, 10, 31}},
      Plan{.Pseudonyms = true, .Top = 5},
  };
  // Three seeds give three different random forums.
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    std::mt19937 random(seed);
    const std::vector<Message> first = RandomMessages(random, 80, 1);
    std::vector<Message> second = RandomMessages(random, 50, 200);
    // The second log holds ten of the first's messages again.
    second.insert(second.begin() + 5, first.begin() + 20, first.begin() + 30);
    const TempFile a(LogOf(first), "a.log");
    const TempFile b(LogOf(second), "b.log");
    // Each message once: the first log plus the second without the ten copies at positions 5 to
    // 14.
    std::vector<Message> unique = first;
    unique.insert(unique.end(), second.begin(), second.begin() + 5);
    unique.insert(unique.end(), second.begin() + 15, second.end());
    // Every message as often as it comes, copies included.
    std::vector<Message> both = first;
    both.insert(both.end(), second.begin(), second.end());
    for (const Plan& plan : plans) {
      for (const std::string table : {"words", "faces", "user-words"}) {
        // User-words with pseudonyms is not checked against the literal reading.
        if (plan.Pseudonyms && table == "user-words") continue;
        std::vector<std::string> args = ArgsOf(plan);
        args.push_back("--table=" + table);
        // One log alone.
        std::vector<std::string> one = args;
        one.push_back(a.path().string());
        // Rankings runs the same log, so the user order matches the program's.
        ExpectTable(Lines(RunCommand(one).Out), first, table, plan, Rankings(one));
        // Each log in turn, on one thread and on three.
        std::vector<std::string> each = args;
        each.insert(each.end(), {"-j1", a.path().string(), b.path().string()});
        const std::string eachOut = RunCommand(each).Out;
        // The element at args.size() is the "-j1" just inserted; the output must not depend on the
        // thread count.
        each[args.size()] = "-j3";
        EXPECT_EQ(RunCommand(each).Out, eachOut);
        // Merged, each message once or as often as it comes, on one thread
        // and on three.
        for (const bool uniqueOnly : {false, true}) {
          std::vector<std::string> merged = args;
          merged.insert(merged.end(), {"--merge", "-j1", a.path().string(), b.path().string()});
          if (uniqueOnly) merged.emplace_back("--unique");
          const testing::CommandResult out = RunCommand(merged);
          ExpectTable(Lines(out.Out), uniqueOnly ? unique : both, table, plan, Rankings(merged));
          // -j1 sits three places from the end, or four when --unique follows the two paths.
          merged[merged.size() - (uniqueOnly ? 4 : 3)] = "-j3";
          EXPECT_EQ(RunCommand(merged).Out, out.Out);
        }
      }
    }
  }
}

TEST(WordTables, AreTheSameInEveryEncoding) {
  // A fixed seed keeps the encoding comparison repeatable.
  std::mt19937 random(7);
  const std::vector<Message> messages = RandomMessages(random, 80, 1);
  const std::string sjis = LogOf(messages);
  for (const std::string table : {"words", "faces", "user-words"}) {
    const TempFile log(sjis);
    // The Shift-JIS log's output is the reference for every route.
    const std::string expected = RunCommand({"--format=json", "--by=year", "--table=" + table, log.path().string()}).Out;
    ASSERT_FALSE(expected.empty());
    for (const testing::Route& route : testing::Routes()) {
      // Routes that cannot convert this text are skipped.
      const std::optional<std::string> bytes = testing::Convert(route, sjis);
      if (!bytes) continue;
      const TempFile converted(*bytes);
      const std::string out = RunCommand({"--format=json", "--by=year", "--table=" + table, converted.path().string()}).Out;
      // The same but for the log's name (ASCII, in a temporary folder).
      std::string renamed = out;
      const std::string from = converted.path().string();
      // Puts the reference log's path back wherever the converted path was printed.
      for (std::size_t at = renamed.find(from); at != std::string::npos; at = renamed.find(from, at)) {
        renamed.replace(at, from.size(), log.path().string());
      }
      EXPECT_EQ(renamed, expected) << route.Name << " " << table;
    }
  }
}

// Each form of each table, over a small forum: CSV's columns, the text's
// heading and rows, the faces' combining marks as UTF-8 in text and as 〓
// in Shift-JIS, --top, and the usage errors.
TEST(WordTables, InEveryForm) {
  // 通信 is counted 2 times in 2 messages by one poster, and 喫茶店 2 times in 1 message.
  testing::LogBuilder log;
  log.ShortHeader(1, "AAA00001", "みかん", "Re: 話").Body("パソコン通信 パソコン ヽ(´ー`)ノ (笑)").Separator();
  log.ShortHeader(2, "BBB00002", "ﾊﾟｿｺﾝ", "Re: 話").Body("パソコン 喫茶店 喫茶店 (^^;").Separator();
  log.ShortHeader(3, "AAA00001", "みかん", "Re: 話").Body("通信").Separator();
  const TempFile file(log.Bytes());
  const std::string path = file.path().string();
  const auto out = [&](std::vector<std::string> args) {
    args.push_back(path);
    const testing::CommandResult result = RunCommand(args);
    EXPECT_EQ(result.Status, 0) << result.Err;
    return result.Out;
  };
  // 通信 and 喫茶店 both count 2; 通信 is in more messages, so it ranks second and --top=2 cuts 喫茶店.
  EXPECT_EQ(out({"--table=words", "--format=csv", "--top=2"}),
            "log,word,count,messages,posters\r\n" + path + ",パソコン,3,2,2\r\n" + path + ",通信,2,2,1\r\n");
  // All three faces count 1 in 1 message, so code-point order decides: "(" before "^" before ヽ.
  EXPECT_EQ(out({"--table=faces", "--format=csv", "--by=year"}),
            "log,period,face,kind,count,messages,posters\r\n" + path + ",1997,(笑),mark,1,1,1\r\n" + path +
                ",1997,^^;,face,1,1,1\r\n" + path + ",1997,ヽ( \xcc\x81ー`)ノ,face,1,1,1\r\n");
  // BBB00002's パソコン has a = 1 and is dropped; 喫茶店 gives 2·2·ln(2/(3·2/7)) ≈ 3.389.
  EXPECT_EQ(out({"--table=user-words", "--format=csv"}),
            "log,user_id,handle,word,count,score\r\n" + path + ",AAA00001,みかん,通信,2,2.238\r\n" + path +
                ",AAA00001,みかん,パソコン,2,0.114\r\n" + path + ",BBB00002,ﾊﾟｿｺﾝ,喫茶店,2,3.389\r\n");
  EXPECT_EQ(out({"--table=words", "--top=1"}),
            "    count  messages  posters  word\n"
            "----------------------------------\n"
            "        3         2        2  パソコン\n");
  EXPECT_EQ(out({"--table=user-words", "--top=1"}),
            "user_id   handle                count      score  word\n"
            "------------------------------------------------------\n"
            "AAA00001  みかん                    2      2.238  通信\n"
            "                                    2      0.114  パソコン\n");
  // Shift-JIS output shows the face with 〓 in place of the mark.
  const std::string faces = out({"--table=faces", "--sjis"});
  EXPECT_NE(faces.find(testing::Sjis("ヽ( 〓ー`)ノ\r\n")), std::string::npos);
  EXPECT_NE(out({"--table=faces"}).find("face          1         1        1  ヽ( \xcc\x81ー`)ノ\n"), std::string::npos);
  // The pseudonymous forum shows no word that is a handle (ﾊﾟｿｺﾝ, folded).
  EXPECT_EQ(out({"--table=words", "--format=json", "--pseudonymize=k", "--top=1"}).find("パソコン"), std::string::npos);
  // Each of these combinations must be refused with exit status 2.
  for (const std::vector<std::string>& refused :
       {std::vector<std::string>{"--words=mecab", "--table=users"}, {"--words=dictionary", "--table=words"},
        {"--table=words", "--format=html"}, {"--table=words", "--messages"}}) {
    std::vector<std::string> args = refused;
    args.push_back(path);
    EXPECT_EQ(RunCommand(args).Status, 2) << refused[0];
  }
}

// --words=mecab: the words are MeCab's base forms of the folded text with
// its faces taken out, ASCII letters lower-cased, counted as the runs are.
TEST(WordTables, ByMecabAreItsBaseForms) {
  // Skips the test when MeCab was not built in.
  if (!words::MecabBuilt()) GTEST_SKIP() << "a build without MeCab";
  std::mt19937 random(11);
  const std::vector<Message> messages = RandomMessages(random, 60, 1);
  const TempFile log(LogOf(messages));
  words::MecabSplitter mecab;
  std::map<std::string, WordFigures> expected;
  for (std::size_t serial = 0; serial < messages.size(); ++serial) {
    const Message& m = messages[serial];
    if (m.UserId == "********" || m.PosterDeleted) continue;
    std::u32string text = CodePoints(*NfkcUtf8(TextOf(m)));
    for (const LiteralFace& face : LiteralFaces(text)) {
      for (std::size_t i = face.Begin; i < face.End; ++i) text[i] = U' ';
    }
    for (char32_t& c : text) {
      if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
    }
    // MeCab reads the folded text with its faces blanked and lower-cased; each base form it
    // reports is counted.
    mecab.Split(Utf8Of(text), [&](std::string_view base) {
      std::string word(base);
      for (char& c : word) {
        // ASCII letters in each base form are lower-cased as well.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      WordFigures& f = expected[word];
      ++f.Count;
      f.Messages.insert(static_cast<int>(serial));
      f.Posters.insert(m.UserId);
    });
  }
  std::vector<std::string> lines;
  // Top 0, so up to 100 rows, as the program's default.
  for (const auto& [word, f] : Ordered(expected, 0)) {
    lines.push_back(Json{{"word", word}, {"count", f.Count}, {"messages", f.Messages.size()}, {"posters", f.Posters.size()}}.dump());
  }
  std::vector<std::string> printed;
  for (const std::string& line :
       Lines(RunCommand({"--table=words", "--words=mecab", "--format=json", log.path().string()}).Out)) {
    printed.push_back(WithoutLog(line));
  }
  EXPECT_EQ(printed, lines);
}

}  // namespace
}  // namespace zunkaro
