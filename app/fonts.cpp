/*
 * Builds fonts from lists of fallback families and measures the ink of their glyphs. InkOf is the
 * common measure: FitInk shrinks a font until that ink fits a box, and InkOverhang compares it
 * with the line a label would lay out.
 */
#include "app/fonts.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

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

InkExtent InkOf(const QFont& font, const QStringList& texts, qreal devicePixelRatio) {
  const qreal dpr = std::max<qreal>(1, devicePixelRatio);
  // A hair of tolerance keeps exact pixel edges from rounding outwards.
  const auto down = [dpr](qreal v) { return std::floor(v * dpr + 1e-6) / dpr; };
  // Rounds to the device grid: at a ratio of 2, a reach of 1.3 becomes ceil(2.6) / 2 = 1.5.
  const auto up = [dpr](qreal v) { return std::ceil(v * dpr - 1e-6) / dpr; };
  const QFontMetricsF metrics(font);
  InkExtent ink;
  for (const QString& text : texts) {
    const QRectF box = metrics.tightBoundingRect(text);
    // Text without ink, such as a space, adds nothing. As the extents start at 0, left is never
    // above 0 and the other three are never below it.
    if (box.isEmpty()) continue;
    ink.left = std::min(ink.left, down(box.left()));
    ink.right = std::max(ink.right, up(box.right()));
    ink.above = std::max(ink.above, up(-box.top()));
    ink.below = std::max(ink.below, up(box.bottom()));
  }
  return ink;
}

QMargins InkOverhang(const QFont& font, const QString& text, qreal devicePixelRatio) {
  const QFontMetricsF metrics(font);
  const InkExtent ink = InkOf(font, {text}, devicePixelRatio);
  const auto beyond = [](qreal inkReach, qreal lineReach) {
    return std::max(0, static_cast<int>(std::ceil(inkReach - lineReach - 1e-6)));
  };
  return QMargins(beyond(-ink.left, 0), beyond(ink.above, metrics.ascent()),
                  beyond(ink.right, metrics.horizontalAdvance(text)),
                  beyond(ink.below, metrics.descent()));
}

QFont FitInk(QFont font, const QStringList& texts, QSize box, qreal devicePixelRatio) {
  // Tries one pixel less each time. If nothing fits, the font ends at 1 pixel; a font sized in
  // points has pixelSize -1, skips the loop and comes back unchanged.
  for (int size = font.pixelSize(); size >= 1; --size) {
    font.setPixelSize(size);
    const InkExtent ink = InkOf(font, texts, devicePixelRatio);
    if (ink.left >= 0 && ink.right <= box.width() && ink.above + ink.below <= box.height())
      break;
  }
  return font;
}

}  // namespace kivra
