// The caret of another program's text, read over the session's
// accessibility bus (AT-SPI), as screen readers read it. Every toolkit an
// editor is written in (GTK, Qt) answers there on X11 and Wayland alike.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/ports.h"

namespace kivra {

class AtspiCaretReader : public ICaretReader {
 public:
  AtspiCaretReader();
  ~AtspiCaretReader() override;

  bool Follow(uint32_t pid) override;
  std::optional<CaretPlace> Now() override;

 private:
  // One accessible object: the bus name of its program and its path.
  struct Object {
    QString service;
    QString path;
  };

  bool Connect();
  std::optional<Object> FocusedMultiLineText(const Object& app);
  bool IsFocusedMultiLineText(const Object& object);

  std::optional<QDBusConnection> bus_;
  std::optional<Object> followed_;
  uint32_t followedPid_ = 0;
};

}  // namespace kivra
