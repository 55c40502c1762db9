// The real main window on the offscreen platform, with a system file in a
// fresh directory and recording fakes for boxes, beeps, clipboard and waits.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/kivra1.h"
#include "app/message_sink.h"
#include "jString/codec.h"
#include "tests/support/fake_ports.h"
#include "tests/support/recording_messages.h"
#include "tests/support/system_file_writer.h"
#include "view/qt_list_box.h"

namespace kivra::testing {

namespace fs = std::filesystem;

// The window's sink adds error reports to the core's messages.
using RecordingSink = RecordingMessagesFor<IMessageSink>;

inline const char* kSampleSystemFile =
    "[待ち時間(msec)]\n"
    "500\n"
    "[飛び先指定]\n"
    "対象:エディタ\n"
    "全範:^a\n"
    "複写:^c\n"
    "行頭:^{HOME}\n"
    "検索:^f^v{ENTER}\n"
    "終了:\n"
    "[飛び先指定終了]\n"
    "表題:章と条\n"
    "初階:2\n"
    "^第[一二三四五六七八九十]+章\n"
    "^第[一二三四五六七八九十百]+条\n"
    "終了:\n"
    "表題:壊れた印\n"
    "^第[一二\n"
    "終了:\n";

inline std::string TestData(const std::string& name) {
  return std::string(KIVRA_TESTDATA_DIR) + "/" + name;
}

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kivra_window_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
  }

  // The user's places, all inside the test's folder, none holding a file
  // unless a test puts one there.
  UserEnvironment Environment() const {
    UserEnvironment env;
    env.home = (dir / "home").string();
    env.xdgConfigDirs = (dir / "etc").string();
    env.xdgRuntimeDir = (dir / "run").string();
    return env;
  }
  void TearDown() override {
    window.reset();
    fs::remove_all(dir);
  }

  // Creates the window over the given system file (none when null).
  TfrmKivra1& Create(const char* systemFile = kSampleSystemFile) {
    if (systemFile != nullptr) WriteSystemFile(dir / "kivra.sys", systemFile);
    KivraServices s;
    s.boxes = &sink;
    s.clipboard = &clipboard;
    s.waiter = &waiter;
    s.desktop = desktop;
    s.chooseFile = [this] {
      ++dialogs;
      return chosenFile;
    };
    s.programDir = dir.string() + "/";
    s.environment = Environment();
    s.helpFile = helpFile.empty() ? (dir / "KIVRA.hlp").string() : helpFile;
    window = std::make_unique<TfrmKivra1>(s);
    return *window;
  }

  TfrmKivra1& CreateShown() {
    Create();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
  }

  // A Start from a file with the first style.
  void StartFromFile(const std::string& path) {
    window->ComboBox1->setCurrentIndex(2);  // ファイル
    chosenFile = path;
    window->btnStart->click();
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < window->ListBox1->Count(); ++r)
      rows.push_back(Cp932ToUtf8(window->ListBox1->Row(r)));
    return rows;
  }

  fs::path dir;
  std::string helpFile;
  RecordingSink sink;
  FakeClipboard clipboard;
  FakeWaiter waiter;
  IDesktop* desktop = nullptr;  // null: the window's own desktop without windows
  std::string chosenFile;
  int dialogs = 0;
  std::unique_ptr<TfrmKivra1> window;
};

}  // namespace kivra::testing
