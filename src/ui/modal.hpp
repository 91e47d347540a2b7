// The modal windows of the layer, described as data: what a file dialog or a
// message box asks, and what the user answered. The layer shows them as Qt
// dialogs; a test can answer them instead (Application::SetFileDialogResponder,
// Application::SetMessageResponder), so that nothing waits on a window.
#pragma once

#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace zunkaro::ui {

class WorkWatch;

enum class FileDialogKind : std::uint8_t { kOpen, kSave, kFolder };

// One row of a dialog's file-type list: "ﾃｷｽﾄ(*.txt)" and "*.txt".
struct FilterRow {
  QString Label;
  QString Pattern;

  friend bool operator==(const FilterRow&, const FilterRow&) = default;
};

struct FileDialogRequest {
  FileDialogKind Kind = FileDialogKind::kOpen;
  bool Several = false;              // an open dialog that may choose several files
  QString Title;
  std::vector<FilterRow> Filters;
  std::size_t FilterIndex = 0;       // the row selected when the dialog opens
  std::filesystem::path FileName;    // the path offered, the last one chosen
};

struct FileDialogAnswer {
  bool Accepted = false;             // false: the user cancelled
  std::filesystem::path FileName;    // the path chosen, as the dialog gives it
  std::size_t FilterIndex = 0;       // the row in use when it was chosen
  std::vector<std::filesystem::path> More;  // with Several: the files chosen after FileName
};

enum class MessageKind : std::uint8_t {
  kPlain,  // no icon, one OK button
  kError,  // the error box: a stop icon, one OK button
  kQuestion,  // a question: Yes and No
};

struct MessageRequest {
  MessageKind Kind = MessageKind::kPlain;
  QString Caption;
  QString Text;
  QWidget* Parent = nullptr;  // the window it is centred over; none before one is shown
  QString Details;            // lines shown below the text, in a box that scrolls
  // The whole text, behind the box's details button, when Text holds only
  // its first lines (kMostBoxLines); empty when Text is whole.
  QString DetailedText;
};

// A message box shows at most this many lines of its text, then how many
// more there are ("…ほか N 件"), so that its button stays on the screen.
inline constexpr qsizetype kMostBoxLines = 20;

// A dialog of lines of text to fill in, each beside its label, with OK and
// Cancel.
struct TextField {
  QString Label;
  QString Text;          // offered when the dialog opens
  bool Secret = false;   // shown as dots, as a password is
};

struct FieldsRequest {
  QString Caption;
  QString Text;  // above the fields, as plain text
  std::vector<TextField> Fields;
  QWidget* Parent = nullptr;  // the window it is centred over
};

using FileDialogResponder = std::function<FileDialogAnswer(const FileDialogRequest&)>;
// Answers a dialog of fields: the texts entered, in the order of the
// fields; none for Cancel.
using FieldsResponder = std::function<std::optional<std::vector<QString>>(const FieldsRequest&)>;
using MessageResponder = std::function<void(const MessageRequest&)>;
// Answers a question (MessageKind::kQuestion): true for Yes.
using QuestionResponder = std::function<bool(const MessageRequest&)>;
// Takes a page to be opened in the browser, in the desktop's place.
using UrlResponder = std::function<void(const QUrl&)>;
// Called as long work starts, in place of its progress dialog: may cancel it.
using ProgressResponder = std::function<void(WorkWatch&)>;

}  // namespace zunkaro::ui
