#include "app/start_up.hpp"

#include <QGuiApplication>
#include <QIcon>
#include <QString>

#include "app/main_form.hpp"
#include "app/window_settings.hpp"

namespace zunkaro {
namespace {

// The name of the desktop entry and of the icon that come with the program.
constexpr auto kDesktopName = "zunkaro";

}  // namespace

void StartUp(ui::Application& app, const StartWindow& start) {
  app.SetTitle("Zunkaro");
  // The desktop shows the window under its entry's name and icon.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopName));
  QGuiApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kDesktopName)));
  app.CreateForm(Form1);
  if (!start.NoSettings) {
    Form1->UseSettings(DefaultSettingsFile());
  }
  if (!start.Logs.empty()) {
    app.Queue([logs = start.Logs, range = start.Range] { Form1->OpenLogs(logs, range); });
  }
}

}  // namespace zunkaro
