// The window's open-log command on one log, from the menu to the filled
// view, under the offscreen platform: zunkaro-window-bench LOG [RUNS].
// Prints the median time in seconds.
//
// zunkaro-window-bench --search LOG|FOLDER... opens the logs (a folder's
// files in order) as one archive and runs each query of a fixed list in
// 発言, from Enter to the list of its matches, three times each; prints a
// line a query (its median seconds and matches), then the archive's bytes
// and the peak resident memory in KiB before the opening and at the end.
#include <QCoreApplication>
#include <QLineEdit>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_form.hpp"
#include "app/messages_view.hpp"

namespace {

// The process's peak resident memory so far, in KiB.
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmHWM:") {
      status >> value;
      return value;
    }
  }
  return 0;
}

int SearchBench(zunkaro::TForm1& form, const std::vector<std::filesystem::path>& named) {
  std::vector<std::filesystem::path> logs;
  std::uintmax_t bytes = 0;
  for (const std::filesystem::path& path : named) {
    if (std::filesystem::is_directory(path)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
      logs.insert(logs.end(), files.begin(), files.end());
    } else {
      logs.push_back(path);
    }
  }
  for (const std::filesystem::path& log : logs) bytes += std::filesystem::file_size(log);
  const long before = PeakKiB();
  const auto opening = std::chrono::steady_clock::now();
  form.OpenLogs(logs);
  QCoreApplication::processEvents();
  std::printf("open %.3f s, peak %ld KiB before opening, %ld KiB once open\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - opening).count(), before, PeakKiB());
  zunkaro::MessagesView& view = *form.Messages1;
  if (view.Proxy1->rowCount() == 0) return 1;
  // One and two characters (common and rare), six, ASCII in another case,
  // half-width kana, two terms, and one that is nowhere.
  for (const char* query : {"の", "喫", "ﾓ", "速い", "テレホーダイ", "ＳＥＥ", "ﾓﾃﾞﾑ", "see 帰れ", "zzzzzz"}) {
    std::vector<double> seconds;
    for (int r = 0; r < 3; ++r) {
      const auto start = std::chrono::steady_clock::now();
      view.Search(QString::fromUtf8(query));
      while (view.Searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%-14s %.4f s %d matches\n", query, seconds[1], view.Proxy1->rowCount());
  }
  std::printf("archive %ju bytes, peak %ld KiB at the end\n", bytes, PeakKiB());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("Usage: zunkaro-window-bench LOG [RUNS]\n", stderr);
    return 2;
  }
  const bool search = std::string(argv[1]) == "--search";
  const std::filesystem::path log = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);

  zunkaro::ui::Application app;
  app.SetTitle("Zunkaro");
  app.CreateForm(zunkaro::Form1);
  zunkaro::TForm1& form = *zunkaro::Form1;
  app.SetFileDialogResponder([&log](const zunkaro::ui::FileDialogRequest&) {
    return zunkaro::ui::FileDialogAnswer{true, log, 0, {}};
  });
  bool failed = false;
  app.SetMessageResponder([&failed](const zunkaro::ui::MessageRequest& message) {
    std::fprintf(stderr, "zunkaro-window-bench: %s\n", message.Text.toLocal8Bit().constData());
    failed = true;
  });
  form.Show();
  QCoreApplication::processEvents();
  if (search) {
    return SearchBench(form, std::vector<std::filesystem::path>(argv + 2, argv + argc)) != 0 || failed ? 1 : 0;
  }

  std::vector<double> seconds;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    form.KO1->trigger();
    // The view takes in the report and paints it.
    QCoreApplication::processEvents();
    form.Memo1->viewport()->repaint();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  if (failed || form.Memo1->Lines().Count() == 0) {
    return 1;
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("%.4f\n", seconds[seconds.size() / 2]);
  return 0;
}
