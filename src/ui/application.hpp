// The application object: initialises Qt, holds the application title and
// the forms, runs the event loop, and shows what escapes a command in the
// error box so that the program runs on. Qt's own texts (the buttons of the
// message boxes, the file dialogs) are in Japanese, as the menus are.
#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QString>

#include "ui/modal.hpp"

class QApplication;
class QMessageBox;
class QTranslator;

namespace zunkaro::ui {

class Form;

class Application {
 public:
  // Initialises the application. Qt is given no command line: its own
  // options (-platform, -style ...) are not taken from the program's.
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The title: the caption of every message box and error box.
  void SetTitle(std::string_view sjisTitle);
  [[nodiscard]] const QString& Title() const noexcept { return title_; }

  // Makes a form of class F owned by the application and stores it in
  // `reference`. The first form made is the main form.
  template <std::derived_from<Form> F>
  void CreateForm(F*& reference) {
    auto form = std::make_unique<F>(*this);
    reference = form.get();
    Adopt(std::move(form));
  }
  [[nodiscard]] Form* MainForm() const noexcept { return mainForm_; }

  // Runs `startUp`, then shows the main form and dispatches events until it
  // is closed. Whatever escapes start-up or the loop is shown in the error
  // box. Returns 0, the exit code of the program, in every case.
  int Run(const std::function<void(Application&)>& startUp);

  // Runs one command. What it throws is shown in the error box; the program
  // runs on.
  void Guard(const std::function<void()>& command);

  // Runs `command` as Guard does, once the event loop has started: after the
  // main form is shown, so that its message boxes come up over the window.
  void Queue(std::function<void()> command);

  // The error box: the title as caption, a stop icon, the message and ".".
  void ShowException(const std::exception& error);
  // The plain message box: the title as caption, no icon, one OK button,
  // centred over the main form once it is shown (on the screen before).
  // Waits until the user dismisses it. A text of more than kMostBoxLines
  // lines (one for each of thousands of logs) shows its first lines and how
  // many more there are; the whole is behind the box's details button.
  void ShowMessage(std::string_view sjisText);
  // The same with a list below the text (one item a line, UTF-8), in a box
  // that scrolls, however long it is.
  void ShowListing(std::string_view sjisText, const std::vector<std::string>& lines);
  // A question with Yes and No, its text as plain text (never rich text,
  // whatever it holds); true for Yes. Where messages are answered in the
  // user's place and questions are not, the answer is No: it never waits.
  [[nodiscard]] bool Ask(const QString& text);
  // A dialog of fields to fill in (request.Fields), the title as caption,
  // centred over the main form: the texts entered, in order; none when
  // cancelled. Where messages are answered in the user's place and these
  // dialogs are not, it is cancelled: it never waits.
  [[nodiscard]] std::optional<std::vector<QString>> AskFields(FieldsRequest request);
  // Opens `url` (a page, a file) in the desktop's program for it.
  void OpenUrl(const QUrl& url);

  // Modal windows answered in the user's place; an empty responder shows the
  // real window again.
  void SetFileDialogResponder(FileDialogResponder responder) { fileDialogResponder_ = std::move(responder); }
  void SetMessageResponder(MessageResponder responder) { messageResponder_ = std::move(responder); }
  void SetProgressResponder(ProgressResponder responder) { progressResponder_ = std::move(responder); }
  void SetQuestionResponder(QuestionResponder responder) { questionResponder_ = std::move(responder); }
  void SetFieldsResponder(FieldsResponder responder) { fieldsResponder_ = std::move(responder); }
  void SetUrlResponder(UrlResponder responder) { urlResponder_ = std::move(responder); }
  [[nodiscard]] const ProgressResponder& CurrentProgressResponder() const noexcept {
    return progressResponder_;
  }
  [[nodiscard]] const FileDialogResponder& CurrentFileDialogResponder() const noexcept {
    return fileDialogResponder_;
  }

 private:
  void Adopt(std::unique_ptr<Form> form);
  void ShowMessageBox(MessageKind kind, const QString& text, const QString& details = {});

  // QApplication keeps references to these for its whole life.
  int argc_ = 1;
  char programName_[8] = "zunkaro";
  char* argv_[2] = {programName_, nullptr};
  std::unique_ptr<QApplication> qt_;
  std::unique_ptr<QTranslator> qtTexts_;
  QString title_;
  FileDialogResponder fileDialogResponder_;
  MessageResponder messageResponder_;
  ProgressResponder progressResponder_;
  QuestionResponder questionResponder_;
  FieldsResponder fieldsResponder_;
  UrlResponder urlResponder_;
  // Destroyed before qt_: a widget never outlives QApplication.
  std::vector<std::unique_ptr<Form>> forms_;
  Form* mainForm_ = nullptr;
};

// The message box of `request` (kPlain or kError), as the layer shows it:
// its text as plain text, its DetailedText behind the details button; a
// text cut to its first lines is cut shorter still where they wrap on a
// small screen, so that the box fits on it.
[[nodiscard]] std::unique_ptr<QMessageBox> MessageBoxOf(const MessageRequest& request);

}  // namespace zunkaro::ui
