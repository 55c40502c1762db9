// The window's Start on a document file, timed from the click to the drawn
// outline list: the real main window (offscreen) with recording stand-ins for
// message boxes, clipboard and waits, and a file chosen as the source.
// usage: kivra_start_bench SYSTEM_FILE DOCUMENT [RUNS]
// Prints "start MIN MEDIAN" in seconds, and the item count.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/kivra1.h"
#include "app/message_sink.h"
#include "tests/support/fake_ports.h"
#include "tests/support/recording_messages.h"
#include "view/qt_list_box.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kivra_start_bench SYSTEM_FILE DOCUMENT [RUNS]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kivra_start_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(argv[1], dir / "kivra.sys", fs::copy_options::overwrite_existing);
  const std::string document = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;

  kivra::testing::RecordingMessagesFor<kivra::IMessageSink> sink;
  kivra::testing::FakeClipboard clipboard;
  kivra::testing::FakeWaiter waiter;
  kivra::KivraServices s;
  s.boxes = &sink;
  s.clipboard = &clipboard;
  s.waiter = &waiter;
  s.chooseFile = [&] { return document; };
  s.programDir = dir.string() + "/";
  s.helpFile = (dir / "KIVRA.hlp").string();
  int status = 0;
  {
    kivra::TfrmKivra1 window(s);
    window.show();
    QCoreApplication::processEvents();
    window.ComboBox1->setCurrentIndex(2);  // ファイル
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      window.btnStart->click();
      QCoreApplication::processEvents();  // the list's repaint
      seconds.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("items in the list: %d; messages shown: %zu\n", window.ListBox1->Count(),
                sink.shown.size());
    for (const auto& m : sink.shown) std::printf("  message: %s\n", m.utf8.c_str());
    std::printf("start %.4f %.4f\n", seconds.front(), seconds[(seconds.size() - 1) / 2]);
    status = window.ListBox1->Count() > 0 ? 0 : 1;
  }
  fs::remove_all(dir);
  return status;
}
