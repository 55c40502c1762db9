// The window's fonts in pixels. The Windows fonts it was drawn for fall back
// to the IPA Gothic fonts, which have the same metrics class but draw larger
// glyphs at the same pixel size.
#pragma once

#include <QFont>
#include <QMargins>
#include <QSize>
#include <QStringList>

namespace kivra {

QFont PGothicFont(int pixelSize, bool bold = false);  // "ＭＳ Ｐゴシック"
QFont SerifFont(int pixelSize, bool bold = false);    // "MS Serif"

// How far the glyphs of some one-line texts reach from the pen's start on the
// baseline, by the font's metrics, rounded outwards to whole device pixels
// (glyphs are drawn on that grid).
struct InkExtent {
  qreal left = 0;   // leftmost ink; negative when left of the pen's start
  qreal right = 0;  // rightmost ink
  qreal above = 0;  // above the baseline
  qreal below = 0;  // below the baseline
};
InkExtent InkOf(const QFont& font, const QStringList& texts, qreal devicePixelRatio);

// How far the glyphs of `text` reach beyond the line a label lays out for it
// (the advance wide, ascent plus descent high): room to add around the text.
QMargins InkOverhang(const QFont& font, const QString& text, qreal devicePixelRatio);

// `font` at the largest pixel size, not above its own, at which the glyphs of
// every text fit `box`, drawn from its left edge on a baseline InkOf().above
// below its top. The window's places were measured with the Windows fonts;
// places cut to exactly one caption need the stand-in fonts a little smaller.
QFont FitInk(QFont font, const QStringList& texts, QSize box, qreal devicePixelRatio);

}  // namespace kivra
