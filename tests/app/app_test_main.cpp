// One application object for the whole run, as the program has one.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "fake_user.hpp"
#include "ui/application.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A death test runs in a fresh copy of this program, never in a fork of a
  // process whose Qt threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (GTEST_FLAG_GET(list_tests)) {
    return RUN_ALL_TESTS();
  }
  // Settings go to a home of the run's own, never the user's; a death
  // test's fresh copy of the program inherits it.
  constexpr auto kOwnHome = "ZUNKARO_TEST_CONFIG_HOME";
  std::optional<std::filesystem::path> madeHome;
  if (qEnvironmentVariableIsEmpty(kOwnHome)) {
    madeHome = std::filesystem::temp_directory_path() /
               ("zunkaro-app-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(*madeHome);
    qputenv(kOwnHome, QByteArray::fromStdString(madeHome->string()));
  }
  qputenv("XDG_CONFIG_HOME", qgetenv(kOwnHome));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  }
  zunkaro::ui::Application application;
  application.SetTitle("Zunkaro");
  zunkaro::testing::SetApp(application);
  const int status = RUN_ALL_TESTS();
  if (madeHome) {
    std::error_code ignored;
    std::filesystem::remove_all(*madeHome, ignored);
  }
  return status;
}
