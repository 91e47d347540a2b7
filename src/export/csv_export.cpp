/*
 * Writes results as CSV, either in UTF-8 or with the log's own Shift-JIS bytes kept. CsvPrinter
 * runs it: Print picks the rows, which are user rows, a table's rows, a word table's rows or
 * message rows, and turns them into bytes for one result. Put then writes them, with the matching
 * header put once before the first result. Each field of text goes through Fields, which decides
 * between the log's bytes and converted text, and then through CsvField, which adds quotes and the
 * spreadsheet text mark.
 */
#include "export/csv_export.hpp"

#include <array>
#include <charconv>
#include <initializer_list>

#include "encoding/shift_jis.hpp"
#include "encoding/transcoder.hpp"
#include "encoding/utf8.hpp"
#include "export/people_tables.hpp"
#include "export/word_tables.hpp"

namespace zunkaro {
namespace {

constexpr std::string_view kRowEnd = "\r\n";
// What makes a field need quotes anywhere in it.
constexpr std::string_view kSpecial = ",\"\r\n";
// What a spreadsheet takes for the start of a formula (a tab or a carriage
// return may stand before one): such a field gets kTextMark before it.
constexpr std::string_view kFormulaStart = "=+-@\t\r";
// What a spreadsheet shows as text, and does not show, at a cell's start.
constexpr char kTextMark = '\'';
// Blank space at the start, which a reader might trim: quoted.
constexpr char kSpace = ' ';

// A row of fields already made.
[[nodiscard]] std::string Row(std::initializer_list<std::string> fields) {
  // Fields arrive already escaped, so they are only joined: Row({"a","b"}) gives "a,b" followed by
  // CR LF.
  std::string row;
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) row += ',';
    row += field;
    first = false;
  }
  row += kRowEnd;
  return row;
}

[[nodiscard]] std::string Number(std::int64_t value) { return std::to_string(value); }

// The fields of text in the form's encoding. The quoting rules hold for
// Shift-JIS bytes as they are: no byte of a double-byte character is a
// comma, a quote, CR or LF, and its first byte is no formula sign.
class Fields {
 public:
  // The encoding is fixed when the object is made, so every field of one row set shares the same
  // encoding.
  explicit Fields(const CsvForm& form) noexcept : shiftJis_(form.ShiftJis) {}

  // Text of the log (Shift-JIS).
  [[nodiscard]] std::string FromLog(const std::string& sjis) {
    // This is not const because the decoder is a member and is used again on each call. In the
    // Shift-JIS form the log's bytes go out unchanged.
    return CsvField(shiftJis_ ? sjis : decoder_.ToUtf8(sjis));
  }

  // Text from outside, such as a log's name: the system's bytes, taken as
  // UTF-8.
  [[nodiscard]] std::string Outside(std::string_view bytes) const {
    // Outside text is made valid UTF-8 first, and only then converted into Shift-JIS when the form
    // asks for it.
    const std::string utf8 = ValidUtf8(bytes);
    if (!shiftJis_) return CsvField(utf8);
    Transcoder transcoder(Encoding::kUtf8, true);
    std::string sjis;
    (void)transcoder.Convert(utf8, true, sjis);
    return CsvField(sjis);
  }

 private:
  bool shiftJis_;
  ShiftJisDecoder decoder_;
};

// "log", or "log,period", for a result.
[[nodiscard]] std::string LogFields(const ResultView& view, const CsvForm& form, const Fields& fields) {
  // The period name is appended as it stands, without going through Fields. It is empty when the
  // result has no Of, so a whole span gives "name," followed by an empty period.
  std::string log = fields.Outside(view.Log);
  if (form.Periods) {
    log += ',';
    log += view.Of ? view.Of->Name() : std::string();
  }
  return log;
}

// The activity's rows always have a period column: empty for a whole span.
[[nodiscard]] CsvForm ActivityForm(CsvForm form) noexcept {
  // The header and the rows both use this form, so the period column is there in both even without
  // --by, and their columns line up.
  form.Periods = true;
  return form;
}

[[nodiscard]] std::string Header(std::string_view rest, const CsvForm& form) {
  std::string header = form.Periods ? "log,period," : "log,";
  header += rest;
  header += kRowEnd;
  return header;
}

class CsvPrinter final : public Printer {
 public:
  explicit CsvPrinter(const PrintOptions& options) noexcept
      : form_{.Periods = options.Periods, .ShiftJis = options.ShiftJis},
        messages_(options.Messages),
        table_(options.Shown),
        top_(options.Top),
        people_(PrintsPeople(options)) {}

  void Print(const ResultSource& result, Printed& printed) const override {
    // Word tables are taken from the result itself, which skips building a view.
    if (!messages_ && IsWordTable(table_)) {
      printed.Bytes = WordCsvRows(result, table_, top_, form_);
      return;
    }
    const ResultView view = ViewOf(result, ViewParts{.Messages = messages_, .People = people_});
    printed.Bytes = messages_ ? MessageCsvRows(view, form_) : TableCsvRows(view, table_, form_);
  }

  void Put(Printed&& printed, io::ByteSink& out) override {
    // The header is only written here, just before the first result's bytes. When there is no
    // result at all, nothing is written, not even the header.
    if (!headerPut_) {
      out.Write(messages_ ? MessageCsvHeader(form_) : TableCsvHeader(table_, form_));
      headerPut_ = true;
    }
    out.Write(printed.Bytes);
  }

  // Nothing follows the last row, because every row already ends in CR LF.
  void End(io::ByteSink& /*out*/) override {}

 private:
  CsvForm form_;
  bool messages_;
  Table table_;
  std::int32_t top_;
  bool people_;
  bool headerPut_ = false;
};

}  // namespace

std::string SpreadsheetText(std::string_view text) {
  std::string cell;
  // Only the first character is tested: "=1+1" becomes "'=1+1", while "a=1" stays as it is.
  if (!text.empty() && kFormulaStart.find(text.front()) != std::string_view::npos) {
    cell += kTextMark;
  }
  cell += text;
  return cell;
}

std::string CsvField(std::string_view text) {
  const std::string cell = SpreadsheetText(text);
  // A size change means the text mark was added. For example, "=A1" gives the field "'=A1" in
  // quotes, " x" gives " x" in quotes, and a"b gives "a""b" in quotes.
  const bool quote = cell.size() != text.size() || text.find_first_of(kSpecial) != std::string_view::npos ||
                     (!text.empty() && text.front() == kSpace);
  if (!quote) {
    return cell;
  }
  std::string field = "\"";
  for (const char c : cell) {
    if (c == '"') field += '"';  // a quote inside is doubled
    field += c;
  }
  field += '"';
  return field;
}

std::string CsvHeader(const CsvForm& form) {
  std::string keys;
  // The header keys come from the same kUserColumns that CsvRows walks, so the header and the rows
  // keep one column order.
  for (const UserColumnSpec& column : kUserColumns) {
    if (!keys.empty()) keys += ',';
    keys += column.Key;
  }
  return Header(keys, form);
}

std::string CsvRows(const ResultView& view, const CsvForm& form) {
  Fields fields(form);
  const std::string log = LogFields(view, form, fields);
  std::string rows;
  std::array<char, 24> digits{};
  // The log prefix is built once and then copied onto every user's row.
  for (const UserRow& user : view.Users) {
    rows += log;
    for (const UserColumnSpec& column : kUserColumns) {
      rows += ',';
      // Text columns go through the form's encoding. Number columns are written with to_chars into
      // the stack buffer and are never quoted.
      if (column.Text()) {
        rows += fields.FromLog(user.Text(column.Id));
      } else {
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), user[column.Id]).ptr;
        rows.append(digits.data(), end);
      }
    }
    rows += kRowEnd;
  }
  return rows;
}

std::string TableCsvHeader(Table table, const CsvForm& form) {
  switch (table) {
    case Table::kUsers:
      return CsvHeader(form);
    case Table::kHandles:
      return Header("user_id,handle,posts,first,last", form);
    case Table::kTopics:
      return Header("topic,starter_user_id,starter_handle,posts,participants,chars,first,last", form);
    case Table::kActivity:
      return Header("active,new,returning,lapsed,top10_share,gini", ActivityForm(form));
    case Table::kWords:
      return Header("word,count,messages,posters", form);
    case Table::kUserWords:
      return Header("user_id,handle,word,count,score", form);
    case Table::kFaces:
      return Header("face,kind,count,messages,posters", form);
  }
  // This line is only reached for a value outside the enum, and then the users header is used.
  return CsvHeader(form);
}

std::string TableCsvRows(const ResultView& view, Table table, const CsvForm& form) {
  Fields fields(form);
  std::string rows;
  switch (table) {
    case Table::kUsers:
      return CsvRows(view, form);
    case Table::kHandles: {
      const std::string log = LogFields(view, form, fields);
      for (const HandleRow& row : view.Handles) {
        const std::string id = fields.FromLog(row.UserId);
        // Each pair of user and handle gives one row, so a user with no handles gives no row.
        for (const HandleUse& use : row.Handles) {
          rows += Row({log, id, fields.FromLog(use.Handle), Number(use.Posts), DayText(use.First),
                       DayText(use.Last)});
        }
      }
      return rows;
    }
    case Table::kTopics: {
      const std::string log = LogFields(view, form, fields);
      for (const TopicRow& topic : view.Topics) {
        rows += Row({log, fields.FromLog(topic.Topic), fields.FromLog(topic.StarterId),
                     fields.FromLog(topic.StarterHandle), Number(topic.Posts), Number(topic.Participants),
                     Number(topic.Chars), DayText(topic.First), DayText(topic.Last)});
      }
      return rows;
    }
    case Table::kActivity: {
      // There is at most one row here, and none when the view has no activity.
      if (!view.Activity) return rows;
      const ActivityRow& a = *view.Activity;
      return Row({LogFields(view, ActivityForm(form), fields), Number(a.Active), Number(a.New),
                  Number(a.Returning), Number(a.Lapsed), FractionText(a.Top10Share), FractionText(a.Gini)});
    }
    case Table::kWords:
    case Table::kUserWords:
    case Table::kFaces:
      // These tables give no rows from a view. Their rows come from WordCsvRows, so the caller has
      // to route them there, as CsvPrinter::Print does.
      break;  // from the result (WordCsvRows)
  }
  return rows;
}

std::string WordCsvRows(const ResultSource& result, Table table, std::int32_t top, const CsvForm& form) {
  const WordTableRows table_rows = WordTableOf(result, table, top);
  Fields fields(form);
  // This view only carries the log and the period, so that LogFields names the rows the same way
  // the other tables do.
  ResultView named;
  named.Log = std::string(result.Log);
  named.Of = result.Of;
  const std::string log = LogFields(named, form, fields);
  std::string rows;
  for (const words::WordRow& row : table_rows.Rows) {
    // Faces add their kind between the text and the counts, matching the extra "kind" in the
    // header.
    if (table == Table::kFaces) {
      rows += Row({log, fields.Outside(row.Text), std::string(words::FaceKindName(row.Kind)), Number(row.Count),
                   Number(row.Messages), Number(row.Posters)});
    } else {
      rows += Row({log, fields.Outside(row.Text), Number(row.Count), Number(row.Messages), Number(row.Posters)});
    }
  }
  // These rows are only filled for a user-words table. IDs and handles are log bytes, while the
  // words are treated as outside text.
  for (const UserWordsRow& user : table_rows.Users) {
    const std::string id = fields.FromLog(user.UserId);
    const std::string handle = fields.FromLog(user.Handle);
    for (const words::UserWordRow& word : user.Words) {
      rows += Row({log, id, handle, fields.Outside(word.Word), Number(word.Count), ScoreText(word.Score)});
    }
  }
  return rows;
}

std::string MessageCsvHeader(const CsvForm& form) {
  return Header("line,number,user_id,handle,year,month,day,hour,minute,chars,status", form);
}

std::string MessageCsvRows(const ResultView& view, const CsvForm& form) {
  Fields fields(form);
  const std::string log = LogFields(view, form, fields);
  std::string rows;
  for (const MessageRow& m : view.Messages) {
    // Every value is a number except the ID, the handle and the status name, so only the ID and
    // the handle can be quoted.
    rows += Row({log, Number(m.Line), Number(m.Number), fields.FromLog(m.UserId),
                 fields.FromLog(m.Handle), Number(m.Year), Number(m.Month), Number(m.Day),
                 Number(m.Hour), Number(m.Minute), Number(m.Chars),
                 std::string(StatusName(m.Status))});
  }
  return rows;
}

std::unique_ptr<Printer> MakeCsvPrinter(const PrintOptions& options) {
  return std::make_unique<CsvPrinter>(options);
}

}  // namespace zunkaro
