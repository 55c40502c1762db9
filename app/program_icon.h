// The program's icon, drawn rather than shipped: an outline with a caret.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace kivra {

QPixmap ProgramPixmap(int size);
QIcon ProgramIcon();

}  // namespace kivra
