// A user who answers the window's file dialogs and message boxes, so that
// no test waits on a modal window, and who remembers what they were shown.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QString>
#include <QUrl>

#include "ui/application.hpp"
#include "ui/modal.hpp"

namespace zunkaro::testing {

void SetApp(ui::Application& app);
[[nodiscard]] ui::Application& App();

// UTF-8 text as Qt shows it, for expectations written as readable text.
[[nodiscard]] inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

class FakeUser {
 public:
  FakeUser();
  ~FakeUser();
  FakeUser(const FakeUser&) = delete;
  FakeUser& operator=(const FakeUser&) = delete;

  // The next file dialog is answered with `file`, in file-type row `row`
  // (by default the row the dialog opened with).
  void WillChoose(const std::filesystem::path& file, std::optional<std::size_t> row = {});
  // The next open dialog is answered with several files at once.
  void WillChooseSeveral(const std::vector<std::filesystem::path>& files);
  void WillCancel();
  // The next question is answered Yes or No; one not expected is answered No.
  void WillAnswer(bool yes) { questionAnswers_.push_back(yes); }
  // The next dialog of fields is filled in with `texts`, in order, and
  // accepted; or cancelled. One not expected is accepted as offered.
  void WillFill(std::vector<QString> texts) { fieldAnswers_.push_back(std::move(texts)); }
  void WillCancelFields() { fieldAnswers_.push_back(std::nullopt); }
  // Long work is cancelled as it starts, in place of its progress dialog's
  // cancel button.
  void WillCancelReading() { cancelReading_ = true; }

  // How many readings showed progress.
  int Readings = 0;

  std::vector<ui::FileDialogRequest> Dialogs;
  std::vector<ui::MessageRequest> Messages;
  std::vector<ui::MessageRequest> Questions;
  std::vector<ui::FieldsRequest> FieldDialogs;
  std::vector<QUrl> OpenedUrls;  // what the desktop was asked to open
  // Called while a message box is shown, before it is dismissed.
  std::function<void(const ui::MessageRequest&)> WhileMessageShown;

 private:
  struct Answer {
    bool Accepted = false;
    std::filesystem::path File;
    std::optional<std::size_t> Row;
    std::vector<std::filesystem::path> More;
  };
  std::deque<Answer> answers_;
  std::deque<bool> questionAnswers_;
  std::deque<std::optional<std::vector<QString>>> fieldAnswers_;
  bool cancelReading_ = false;
};

}  // namespace zunkaro::testing

// QString in the messages of failed expectations, as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
