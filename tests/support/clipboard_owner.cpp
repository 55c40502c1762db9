// A program of its own that takes the clipboard with a text and an image,
// as a user's application does, and keeps serving it until it is stopped:
// an owner that lives outside the process under test, so that every change
// of owner the test sees comes through the X server.
// Usage: clipboard_owner TEXT_FILE PNG_FILE
#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>

namespace {

QByteArray ReadAll(const char* path) {
  QFile f(QString::fromLocal8Bit(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: clipboard_owner TEXT_FILE PNG_FILE\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  auto* data = new QMimeData;
  data->setText(QString::fromUtf8(ReadAll(argv[1])));
  data->setData(QStringLiteral("image/png"), ReadAll(argv[2]));
  QGuiApplication::clipboard()->setMimeData(data);
  return app.exec();
}
