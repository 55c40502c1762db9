// The window's fonts in pixels. The Windows fonts it was drawn for fall back
// to the IPA Gothic fonts, which have the same metrics class.
#pragma once

#include <QFont>

namespace kivra {

QFont PGothicFont(int pixelSize, bool bold = false);  // "ＭＳ Ｐゴシック"
QFont SerifFont(int pixelSize, bool bold = false);    // "MS Serif"

}  // namespace kivra
