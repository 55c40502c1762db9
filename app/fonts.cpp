#include "app/fonts.h"

#include <QStringList>

namespace kivra {

namespace {
QFont Make(const QStringList& families, int pixelSize, bool bold) {
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}
}  // namespace

QFont PGothicFont(int pixelSize, bool bold) {
  return Make({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
               QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")},
              pixelSize, bold);
}

QFont SerifFont(int pixelSize, bool bold) {
  return Make({QStringLiteral("MS Serif"), QStringLiteral("DejaVu Serif"),
               QStringLiteral("IPAPMincho"), QStringLiteral("serif")},
              pixelSize, bold);
}

}  // namespace kivra
