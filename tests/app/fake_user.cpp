/*
 * Stands in for the user by installing responders on the shared application that answer its file
 * dialogs, questions, field dialogs and progress from queues filled by the Will… methods, and
 * record each request. Answers are used first in, first out. The destructor removes the responders
 * and fails the test if any queued answer went unused.
 */
#include "fake_user.hpp"

#include <gtest/gtest.h>

#include "run/run.hpp"
#include "support/kept_files.hpp"
#include "ui/progress_dialog.hpp"

namespace zunkaro::testing {
namespace {

// Null until SetApp; App() dereferences it, so SetApp must run before any FakeUser is built.
ui::Application* theApp = nullptr;

}  // namespace

void SetApp(ui::Application& app) { theApp = &app; }

ui::Application& App() { return *theApp; }

FakeUser::FakeUser() {
  App().SetFileDialogResponder([this](const ui::FileDialogRequest& request) {
    Dialogs.push_back(request);
    // An unexpected dialog fails the test and gets a default answer.
    if (answers_.empty()) {
      ADD_FAILURE() << "a file dialog no test expected: " << request.Title.toStdString();
      return ui::FileDialogAnswer{};
    }
    const Answer answer = answers_.front();
    answers_.pop_front();
    // A queued save onto a kept file is refused, even when accepted.
    if (request.Kind == ui::FileDialogKind::kSave && answer.Accepted && IsKeptFile(answer.File)) {
      ADD_FAILURE() << "a save over " << answer.File << ", which the tests only read";
      return ui::FileDialogAnswer{};
    }
    // With no row given, the dialog's own row is kept: one opened at row 3 and answered by
    // WillChoose(file) answers row 3.
    return ui::FileDialogAnswer{answer.Accepted, answer.File,
                                answer.Row.value_or(request.FilterIndex), answer.More};
  });
  App().SetProgressResponder([this](ui::WorkWatch& progress) {
    ++Readings;
    // The flag is never reset, so every later reading is cancelled too.
    if (cancelReading_) {
      progress.Cancel();
    }
  });
  App().SetQuestionResponder([this](const ui::MessageRequest& request) {
    Questions.push_back(request);
    if (questionAnswers_.empty()) {
      return false;
    }
    const bool yes = questionAnswers_.front();
    questionAnswers_.pop_front();
    return yes;
  });
  App().SetFieldsResponder([this](const ui::FieldsRequest& request) -> std::optional<std::vector<QString>> {
    FieldDialogs.push_back(request);
    if (fieldAnswers_.empty()) {
      // An unexpected field dialog is accepted with the texts it offered.
      std::vector<QString> offered;
      for (const ui::TextField& field : request.Fields) offered.push_back(field.Text);
      return offered;
    }
    std::optional<std::vector<QString>> answer = fieldAnswers_.front();
    fieldAnswers_.pop_front();
    return answer;
  });
  App().SetUrlResponder([this](const QUrl& url) { OpenedUrls.push_back(url); });
  App().SetMessageResponder([this](const ui::MessageRequest& request) {
    Messages.push_back(request);
    if (WhileMessageShown) {
      WhileMessageShown(request);
    }
  });
}

FakeUser::~FakeUser() {
  // Responders are removed before the checks, so no later dialog calls into this destroyed object.
  App().SetFileDialogResponder({});
  App().SetMessageResponder({});
  App().SetProgressResponder({});
  App().SetQuestionResponder({});
  App().SetFieldsResponder({});
  App().SetUrlResponder({});
  EXPECT_TRUE(fieldAnswers_.empty()) << fieldAnswers_.size() << " answers to dialogs of fields left unused";
  EXPECT_TRUE(questionAnswers_.empty()) << questionAnswers_.size() << " answers to questions left unused";
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " dialog answers left unused";
}

void FakeUser::WillChoose(const std::filesystem::path& file, std::optional<std::size_t> row) {
  answers_.push_back(Answer{true, file, row, {}});
}

void FakeUser::WillChooseSeveral(const std::vector<std::filesystem::path>& files) {
  // `files` must hold at least one path; the first becomes the main choice and the rest go to
  // More.
  answers_.push_back(Answer{true, files.front(), {}, {files.begin() + 1, files.end()}});
}

void FakeUser::WillCancel() { answers_.push_back(Answer{false, {}, {}, {}}); }

}  // namespace zunkaro::testing
