#include "ui/application.hpp"

#include <QApplication>
#include <QDialog>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include "ui/error.hpp"
#include "ui/fonts.hpp"
#include "ui/form.hpp"
#include "ui/text.hpp"

namespace zunkaro::ui {
namespace {

// Qt's own Japanese texts, as Debian ships them (qt6-translations-l10n).
constexpr auto kQtJapanese = "qtbase_ja";
// What escaped a command that is no exception of the standard library.
// "原因のわからないｴﾗｰです"
constexpr std::string_view kUnknownError =
    "\x8c\xb4\x88\xf6\x82\xcc\x82\xed\x82\xa9\x82\xe7\x82\xc8\x82\xa2\xb4\xd7\xb0\x82\xc5\x82\xb7";

// A message with a list below it that scrolls, and one OK button.
void ShowListingBox(const QString& title, const QString& text, const QString& details,
                    QWidget* parent) {
  QDialog box(parent);
  box.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&box);
  auto* label = new QLabel(text, &box);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  auto* list = new QPlainTextEdit(details, &box);
  list->setReadOnly(true);
  list->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(label);
  layout->addWidget(list);
  layout->addWidget(buttons);
  constexpr int kWidth = 560;
  constexpr int kHeight = 360;
  box.resize(kWidth, kHeight);
  box.exec();
}

// The first `shown` of `lines`, then "…ほか N 件", the lines left out.
[[nodiscard]] QString FirstLines(const QStringList& lines, qsizetype shown) {
  return QStringList(lines.mid(0, shown)).join(QLatin1Char('\n')) + QLatin1Char('\n') +
         QString::fromUtf8("\xe2\x80\xa6\xe3\x81\xbb\xe3\x81\x8b %1 \xe4\xbb\xb6").arg(lines.size() - shown);
}

}  // namespace

std::unique_ptr<QMessageBox> MessageBoxOf(const MessageRequest& request) {
  auto box = std::make_unique<QMessageBox>(
      request.Kind == MessageKind::kError ? QMessageBox::Critical : QMessageBox::NoIcon, request.Caption,
      request.Text, QMessageBox::Ok, request.Parent);
  box->setTextFormat(Qt::PlainText);
  if (!request.DetailedText.isEmpty()) {
    box->setDetailedText(request.DetailedText);
    // Fewer lines still where long ones wrap on a small screen, so that the
    // box and its button stay on it. The box finds its size, lines wrapped,
    // only once shown: it is shown off the screen to be measured.
    const QScreen* screen = request.Parent != nullptr ? request.Parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
      const int room = screen->availableGeometry().height();
      const QStringList lines = request.DetailedText.split(QLatin1Char('\n'));
      box->setAttribute(Qt::WA_DontShowOnScreen, true);
      box->show();
      for (qsizetype shown = kMostBoxLines - 1; shown > 0 && box->frameGeometry().height() > room; --shown) {
        box->setText(FirstLines(lines, shown));
      }
      box->hide();
      box->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
  }
  return box;
}

Application::Application()
    : qt_(std::make_unique<QApplication>(argc_, argv_)),
      qtTexts_(std::make_unique<QTranslator>()),
      title_(QString::fromLatin1(programName_)) {
  RegisterFontSubstitutes();
  // Without the translation Qt's texts stay English; nothing else changes.
  if (qtTexts_->load(QString::fromLatin1(kQtJapanese),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qtTexts_.get());
  }
}

Application::~Application() = default;

void Application::SetTitle(std::string_view sjisTitle) { title_ = FromShiftJis(sjisTitle); }

void Application::Adopt(std::unique_ptr<Form> form) {
  if (mainForm_ == nullptr) {
    mainForm_ = form.get();
  }
  forms_.push_back(std::move(form));
}

int Application::Run(const std::function<void(Application&)>& startUp) {
  try {
    startUp(*this);
    if (mainForm_ != nullptr) {
      mainForm_->Show();
      QApplication::exec();
    }
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowException(Error(Utf8FromShiftJis(kUnknownError)));
  }
  return 0;
}

void Application::Guard(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowException(Error(Utf8FromShiftJis(kUnknownError)));
  }
}

void Application::Queue(std::function<void()> command) {
  // A zero timer fires once the loop runs, after the events already posted.
  QTimer::singleShot(0, qt_.get(), [this, command = std::move(command)] { Guard(command); });
}

void Application::ShowException(const std::exception& error) {
  ShowMessageBox(MessageKind::kError, QString::fromUtf8(error.what()) + QLatin1Char('.'));
}

void Application::ShowMessage(std::string_view sjisText) {
  // A line feed breaks the text into lines; each line is decoded apart, so
  // that the line feed is not taken for a control byte.
  QString text;
  for (std::size_t start = 0;;) {
    const std::size_t end = sjisText.find('\n', start);
    text += FromShiftJis(sjisText.substr(start, end - start));
    if (end == std::string_view::npos) {
      break;
    }
    text += QLatin1Char('\n');
    start = end + 1;
  }
  ShowMessageBox(MessageKind::kPlain, text);
}

void Application::ShowListing(std::string_view sjisText, const std::vector<std::string>& lines) {
  QString details;
  for (const std::string& line : lines) {
    details += QString::fromUtf8(line) + QLatin1Char('\n');
  }
  ShowMessageBox(MessageKind::kPlain, FromShiftJis(sjisText), details);
}

bool Application::Ask(const QString& text) {
  QWidget* parent = mainForm_ != nullptr && mainForm_->isVisible() ? mainForm_ : nullptr;
  const MessageRequest request{MessageKind::kQuestion, title_, text, parent, {}, {}};
  if (questionResponder_) {
    return questionResponder_(request);
  }
  if (messageResponder_) {
    messageResponder_(request);
    return false;
  }
  QMessageBox box(QMessageBox::Question, title_, text, QMessageBox::Yes | QMessageBox::No, parent);
  // A file name is shown as it is, never taken for markup.
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::vector<QString>> Application::AskFields(FieldsRequest request) {
  request.Caption = title_;
  request.Parent = mainForm_ != nullptr && mainForm_->isVisible() ? mainForm_ : nullptr;
  if (fieldsResponder_) {
    return fieldsResponder_(request);
  }
  if (messageResponder_) {
    return std::nullopt;
  }
  QDialog box(request.Parent);
  box.setWindowTitle(request.Caption);
  auto* layout = new QVBoxLayout(&box);
  auto* text = new QLabel(request.Text, &box);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* form = new QFormLayout;
  std::vector<QLineEdit*> edits;
  for (const TextField& field : request.Fields) {
    auto* edit = new QLineEdit(field.Text, &box);
    if (field.Secret) {
      edit->setEchoMode(QLineEdit::Password);
    }
    form->addRow(field.Label, edit);
    edits.push_back(edit);
  }
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  layout->addWidget(buttons);
  constexpr int kWidth = 480;
  box.resize(kWidth, box.sizeHint().height());
  if (box.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  std::vector<QString> answer;
  for (const QLineEdit* edit : edits) {
    answer.push_back(edit->text());
  }
  return answer;
}

void Application::OpenUrl(const QUrl& url) {
  if (urlResponder_) {
    urlResponder_(url);
    return;
  }
  (void)QDesktopServices::openUrl(url);
}

void Application::ShowMessageBox(MessageKind kind, const QString& text, const QString& details) {
  // Over the main form, centred on it, once it is on the screen.
  QWidget* parent = mainForm_ != nullptr && mainForm_->isVisible() ? mainForm_ : nullptr;
  MessageRequest request{kind, title_, text, parent, details, {}};
  if (details.isEmpty()) {
    // A box as tall as thousands of lines would put its button off the
    // screen: the first lines, how many more, and the whole behind a button.
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > kMostBoxLines) {
      request.Text = FirstLines(lines, kMostBoxLines);
      request.DetailedText = text;
    }
  }
  if (messageResponder_) {
    messageResponder_(request);
    return;
  }
  if (!details.isEmpty()) {
    ShowListingBox(title_, text, details, parent);
    return;
  }
  // Modal to the whole application.
  MessageBoxOf(request)->exec();
}

}  // namespace zunkaro::ui
