// The real Qt clipboard behind the port: every format comes back byte for
// byte through the keeper, and a change by someone else is seen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "platform/clipboard_keeper.h"
#include "platform/qt/qt_ports.h"

namespace kivra {
namespace {

// The tests put content on the application's clipboard directly through Qt, in the role of another
// program, and then read it back through QtClipboard. A ClipboardKeeper is built while that
// content is in place, the test writes its own text, and MarkOurs() follows the last such write.
// Restoring, by the destructor or by Restore(), must bring the old content back unless someone
// else has written since. setMimeData takes ownership of the QMimeData, so nothing deletes it
// here.
void PutAsAnotherProgram(const std::vector<std::pair<QString, QByteArray>>& formats) {
  auto* data = new QMimeData;
  for (const auto& [mime, bytes] : formats) data->setData(mime, bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

TEST(QtClipboardPort, KeeperPutsEveryFormatBackByteForByte) {
  QtClipboard clipboard;
  // The length is given because the data contains zero bytes, at which a plain C string would end:
  // 8 + 4 + 4 + 1 = 17.
  const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff", 17);
  PutAsAnotherProgram({{"text/plain", "the user's text"},
                       {"text/html", "<b>rich</b>"},
                       {"image/png", png},
                       {"text/uri-list", "file:///tmp/a.txt\r\n"}});
  std::vector<ClipboardFormat> before;
  for (const std::string& mime : clipboard.Formats())
    before.push_back({mime, clipboard.FormatBytes(mime)});
  ASSERT_GE(before.size(), 4u);
  {
    // The inner scope ends the keeper's life, so its destructor has restored the formats before
    // they are read again.
    ClipboardKeeper keeper(clipboard);
    clipboard.Clear();
    clipboard.SetTextUtf8("heading");
    keeper.MarkOurs();
    EXPECT_EQ(clipboard.TextUtf8(), "heading");
  }
  std::vector<ClipboardFormat> after;
  for (const std::string& mime : clipboard.Formats())
    after.push_back({mime, clipboard.FormatBytes(mime)});
  EXPECT_EQ(after, before);
  EXPECT_EQ(clipboard.FormatBytes("image/png"), png.toStdString());
}

TEST(QtClipboardPort, AChangeByAnotherProgramIsSeenAndKept) {
  QtClipboard clipboard;
  PutAsAnotherProgram({{"text/plain", "old"}});
  ClipboardKeeper keeper(clipboard);
  clipboard.SetTextUtf8("heading");
  keeper.MarkOurs();
  const uint64_t ours = clipboard.OwnerStamp();
  PutAsAnotherProgram({{"text/plain", "copied meanwhile"}});
  EXPECT_NE(clipboard.OwnerStamp(), ours);
  keeper.Restore();
  EXPECT_EQ(clipboard.TextUtf8(), "copied meanwhile");
}

}  // namespace
}  // namespace kivra
