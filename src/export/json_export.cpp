#include "export/json_export.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

#include "encoding/shift_jis.hpp"
#include "export/people_tables.hpp"
#include "export/word_tables.hpp"

namespace zunkaro {
namespace {

// Fields in the order they are listed, as people read them.
using Json = nlohmann::ordered_json;

// Compact, and never a byte that is not UTF-8: the log's name is the only
// text not decoded here, and a byte of it that is no UTF-8 becomes U+FFFD.
[[nodiscard]] std::string Dump(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

[[nodiscard]] Json MessageObject(const MessageRow& m, ShiftJisDecoder& decoder) {
  return Json{{"number", m.Number},          {"year", m.Year},
              {"month", m.Month},            {"day", m.Day},
              {"hour", m.Hour},              {"minute", m.Minute},
              {"user_id", decoder.ToUtf8(m.UserId)}, {"handle", decoder.ToUtf8(m.Handle)},
              {"chars", m.Chars}};
}

}  // namespace

std::string JsonLine(const ResultView& view, std::string_view title) {
  ShiftJisDecoder decoder;
  Json users = Json::array();
  users.get_ref<Json::array_t&>().reserve(view.Users.size());
  for (const UserRow& user : view.Users) {
    Json& row = users.emplace_back(Json::object());
    // In the columns' order; each key once, so put in place without a search.
    Json::object_t& fields = row.get_ref<Json::object_t&>();
    fields.reserve(kUserColumns.size());
    for (const UserColumnSpec& column : kUserColumns) {
      if (column.Text()) {
        fields.emplace_back(column.Key, decoder.ToUtf8(user.Text(column.Id)));
      } else {
        fields.emplace_back(column.Key, user[column.Id]);
      }
    }
  }
  Json line = Json::object();
  if (!title.empty()) {
    line["title"] = title;
  }
  if (view.Of) {
    line["period"] = view.Of->Name();
  }
  line["log"] = view.Log;
  if (!view.Logs.empty()) {
    line["logs"] = view.Logs;
  }
  line["encoding"] = EncodingName(view.LogEncoding);
  line["users"] = std::move(users);
  line["sysop_deleted"] = view.SysopDeleted;
  line["totals"] = Json{{"users", view.Total.Users},
                        {"chars", view.Total.Chars},
                        {"posts", view.Total.Posts},
                        {"average", view.Total.Average}};
  line["longest"] = MessageObject(view.Longest, decoder);
  if (view.Of) {
    // A period: its figures are those of its messages as one log; how whole
    // the capture is belongs to the log's or archive's whole result.
    return Dump(line) + "\n";
  }
  line["skipped_numbers"] = view.SkippedNumbers;
  if (!view.Logs.empty()) {
    // A merged archive: each log's figure, in the order of "logs", and the
    // months without a message.
    line["skipped_numbers_by_log"] = view.SkippedByLog;
    Json months = Json::array();
    for (const Period& month : view.MissingMonths) {
      months.push_back(month.Name());
    }
    line["missing_months"] = std::move(months);
  }
  return Dump(line) + "\n";
}

namespace {

// Lines written field by field: a log has up to 65000 messages, an archive
// as many topics, and building a JSON value for each costs five times the
// writing. Strings still go through the library's escaping.
class JsonLines {
 public:
  // What every line of `view` begins with: the title, when given, its
  // period, with --by, and its log.
  JsonLines(const ResultView& view, std::string_view title) : start_(StartOf(view, title)) {}

  // A line's start, up to its own fields.
  void Begin() { lines_ += start_; }
  void End() { lines_ += "}\n"; }

  // A field, after others; `first` without the comma, as an object's first.
  void Number(std::string_view key, std::int64_t value, bool first = false) {
    Key(key, first).append(std::to_string(value));
  }
  // Text from the log, in Shift-JIS.
  void Log(std::string_view key, std::string_view sjis, bool first = false) {
    Key(key, first).append(Dump(decoder_.ToUtf8(sjis)));
  }
  // Text of our own reading, UTF-8 (a word, a face).
  void Utf8(std::string_view key, std::string_view utf8, bool first = false) {
    Key(key, first).append(Dump(std::string(utf8)));
  }
  // Text of our own, ASCII.
  void Ascii(std::string_view key, std::string_view text, bool first = false) {
    Key(key, first).append("\"").append(text).append("\"");
  }
  // A number written already, such as "0.125".
  void Raw(std::string_view key, std::string_view number) { Key(key, false).append(number); }
  void Put(std::string_view text) { lines_ += text; }

  [[nodiscard]] std::string Take() { return std::move(lines_); }

 private:
  [[nodiscard]] static std::string StartOf(const ResultView& view, std::string_view title) {
    std::string start = "{";
    if (!title.empty()) {
      start.append("\"title\":").append(Dump(std::string(title))).append(",");
    }
    if (view.Of) {
      start.append("\"period\":").append(Dump(view.Of->Name())).append(",");
    }
    start.append("\"log\":").append(Dump(view.Log));
    return start;
  }

  std::string& Key(std::string_view key, bool first) {
    return lines_.append(first ? "\"" : ",\"").append(key).append("\":");
  }

  std::string start_;
  std::string lines_;
  ShiftJisDecoder decoder_;
};

}  // namespace

std::string HandlesJsonLines(const ResultView& view, std::string_view title) {
  JsonLines lines(view, title);
  for (const HandleRow& row : view.Handles) {
    lines.Begin();
    lines.Log("user_id", row.UserId);
    lines.Put(",\"handles\":[");
    bool first = true;
    for (const HandleUse& use : row.Handles) {
      lines.Put(first ? "{" : ",{");
      lines.Log("handle", use.Handle, true);
      lines.Number("posts", use.Posts);
      lines.Ascii("first", DayText(use.First));
      lines.Ascii("last", DayText(use.Last));
      lines.Put("}");
      first = false;
    }
    lines.Put("]");
    lines.End();
  }
  return lines.Take();
}

std::string TopicsJsonLines(const ResultView& view, std::string_view title) {
  JsonLines lines(view, title);
  for (const TopicRow& topic : view.Topics) {
    lines.Begin();
    lines.Log("topic", topic.Topic);
    lines.Log("starter_user_id", topic.StarterId);
    lines.Log("starter_handle", topic.StarterHandle);
    lines.Number("posts", topic.Posts);
    lines.Number("participants", topic.Participants);
    lines.Number("chars", topic.Chars);
    lines.Ascii("first", DayText(topic.First));
    lines.Ascii("last", DayText(topic.Last));
    lines.End();
  }
  return lines.Take();
}

std::string ActivityJsonLine(const ResultView& view, std::string_view title) {
  if (!view.Activity) return {};
  const ActivityRow& a = *view.Activity;
  JsonLines line(view, title);
  line.Begin();
  line.Number("active", a.Active);
  line.Number("new", a.New);
  line.Number("returning", a.Returning);
  line.Number("lapsed", a.Lapsed);
  line.Raw("top10_share", FractionText(a.Top10Share));
  line.Raw("gini", FractionText(a.Gini));
  line.End();
  return line.Take();
}

std::string TableJsonLines(const ResultView& view, Table table, std::string_view title) {
  switch (table) {
    case Table::kUsers: return JsonLine(view, title);
    case Table::kHandles: return HandlesJsonLines(view, title);
    case Table::kTopics: return TopicsJsonLines(view, title);
    case Table::kActivity: return ActivityJsonLine(view, title);
    case Table::kWords:
    case Table::kUserWords:
    case Table::kFaces: break;  // from the result (WordJsonLines)
  }
  return JsonLine(view, title);
}

std::string WordJsonLines(const ResultSource& result, Table table, std::int32_t top, std::string_view title) {
  const WordTableRows rows = WordTableOf(result, table, top);
  ResultView named;
  named.Log = std::string(result.Log);
  named.Of = result.Of;
  JsonLines lines(named, title);
  for (const words::WordRow& row : rows.Rows) {
    lines.Begin();
    if (table == Table::kFaces) {
      lines.Utf8("face", row.Text);
      lines.Ascii("kind", words::FaceKindName(row.Kind));
    } else {
      lines.Utf8("word", row.Text);
    }
    lines.Number("count", row.Count);
    lines.Number("messages", row.Messages);
    lines.Number("posters", row.Posters);
    lines.End();
  }
  for (const UserWordsRow& user : rows.Users) {
    lines.Begin();
    lines.Log("user_id", user.UserId);
    lines.Log("handle", user.Handle);
    lines.Put(",\"words\":[");
    bool first = true;
    for (const words::UserWordRow& word : user.Words) {
      lines.Put(first ? "{" : ",{");
      lines.Utf8("word", word.Word, true);
      lines.Number("count", word.Count);
      lines.Raw("score", ScoreText(word.Score));
      lines.Put("}");
      first = false;
    }
    lines.Put("]");
    lines.End();
  }
  return lines.Take();
}

std::string MessageJsonLines(const ResultView& view, std::string_view title) {
  JsonLines lines(view, title);
  for (const MessageRow& m : view.Messages) {
    lines.Begin();
    lines.Number("line", m.Line);
    lines.Number("number", m.Number);
    lines.Log("user_id", m.UserId);
    lines.Log("handle", m.Handle);
    lines.Number("year", m.Year);
    lines.Number("month", m.Month);
    lines.Number("day", m.Day);
    lines.Number("hour", m.Hour);
    lines.Number("minute", m.Minute);
    lines.Number("chars", m.Chars);
    lines.Ascii("status", StatusName(m.Status));
    lines.End();
  }
  return lines.Take();
}

namespace {

class JsonPrinter final : public Printer {
 public:
  explicit JsonPrinter(const PrintOptions& options)
      : options_(options), people_(PrintsPeople(options)) {}

  void Print(const ResultSource& result, Printed& printed) const override {
    if (!options_.Messages && IsWordTable(options_.Shown)) {
      printed.Bytes = WordJsonLines(result, options_.Shown, options_.Top, options_.Title);
      return;
    }
    const ResultView view = ViewOf(result, ViewParts{.Messages = options_.Messages, .People = people_});
    printed.Bytes = options_.Messages ? MessageJsonLines(view, options_.Title)
                                      : TableJsonLines(view, options_.Shown, options_.Title);
  }
  void Put(Printed&& printed, io::ByteSink& out) override { out.Write(printed.Bytes); }
  void End(io::ByteSink& /*out*/) override {}

 private:
  PrintOptions options_;
  bool people_;
};

}  // namespace

std::unique_ptr<Printer> MakeJsonPrinter(const PrintOptions& options) {
  return std::make_unique<JsonPrinter>(options);
}

}  // namespace zunkaro
