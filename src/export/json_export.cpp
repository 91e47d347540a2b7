#include "export/json_export.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

#include "encoding/shift_jis.hpp"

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

std::string JsonLine(const ResultView& view) {
  ShiftJisDecoder decoder;
  Json users = Json::array();
  for (const UserRow& user : view.Users) {
    users.push_back(Json{{"rank", user.Rank},
                         {"user_id", decoder.ToUtf8(user.UserId)},
                         {"handle", decoder.ToUtf8(user.Handle)},
                         {"chars", user.Chars},
                         {"posts", user.Posts},
                         {"post_rank", user.PostRank},
                         {"average", user.Average},
                         {"average_rank", user.AverageRank}});
  }
  Json line = Json::object();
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

std::string MessageJsonLines(const ResultView& view) {
  // Written field by field: a log has up to 65000 messages, and building a
  // JSON value for each costs five times the writing. Strings still go
  // through the library's escaping.
  ShiftJisDecoder decoder;
  // What every line begins with: its period, with --by, and its log.
  std::string start = "{";
  if (view.Of) {
    start.append("\"period\":").append(Dump(view.Of->Name())).append(",");
  }
  start.append("\"log\":").append(Dump(view.Log));
  std::string lines;
  const auto number = [&lines](std::string_view key, std::int64_t value) {
    lines.append(",\"").append(key).append("\":").append(std::to_string(value));
  };
  const auto text = [&lines](std::string_view key, const std::string& value) {
    lines.append(",\"").append(key).append("\":").append(Dump(value));
  };
  for (const MessageRow& m : view.Messages) {
    lines.append(start);
    number("line", m.Line);
    number("number", m.Number);
    text("user_id", decoder.ToUtf8(m.UserId));
    text("handle", decoder.ToUtf8(m.Handle));
    number("year", m.Year);
    number("month", m.Month);
    number("day", m.Day);
    number("hour", m.Hour);
    number("minute", m.Minute);
    number("chars", m.Chars);
    lines.append(",\"status\":\"").append(StatusName(m.Status)).append("\"}\n");
  }
  return lines;
}

namespace {

class JsonPrinter final : public Printer {
 public:
  explicit JsonPrinter(const PrintOptions& options) noexcept : messages_(options.Messages) {}

  void Print(const ResultSource& result, Printed& printed) const override {
    const ResultView view = ViewOf(result, ViewParts{.Messages = messages_});
    printed.Bytes = messages_ ? MessageJsonLines(view) : JsonLine(view);
  }
  void Put(Printed&& printed, io::ByteSink& out) override { out.Write(printed.Bytes); }
  void End(io::ByteSink& /*out*/) override {}

 private:
  bool messages_;
};

}  // namespace

std::unique_ptr<Printer> MakeJsonPrinter(const PrintOptions& options) {
  return std::make_unique<JsonPrinter>(options);
}

}  // namespace zunkaro
