/*
 * Paints the icon at run time with vector shapes laid out on a grid of 32 by 32 units. The painter
 * is scaled once per pixmap, so the same coordinates serve whatever size is asked for.
 */
#include "app/program_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace kivra {

QPixmap ProgramPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // At size 64 the scale is 2, so the page of 26 by 28 units covers 52 by 56 pixels.
  const qreal s = size / 32.0;
  p.scale(s, s);

  // A page.
  p.setPen(QPen(QColor(40, 60, 110), 1.2));
  p.setBrush(QColor(250, 250, 245));
  p.drawRoundedRect(QRectF(3, 2, 26, 28), 3, 3);

  // Headings of three levels, indented like an outline.
  const QColor levels[] = {QColor(200, 40, 40), QColor(40, 90, 180), QColor(60, 140, 70)};
  const qreal indent[] = {0, 4, 8, 4, 8};
  const int level[] = {0, 1, 2, 1, 2};
  for (int i = 0; i < 5; ++i) {
    const qreal y = 7 + i * 4.8;
    p.setPen(Qt::NoPen);
    p.setBrush(levels[level[i]]);
    p.drawEllipse(QPointF(8 + indent[i], y), 1.6, 1.6);
    p.setBrush(QColor(90, 90, 90));
    // The width shrinks by the indent, so the bars all end at x = 25.
    p.drawRect(QRectF(11 + indent[i], y - 0.8, 14 - indent[i], 1.6));
  }

  // The jump: an arrow pointing at the third heading.
  QPainterPath arrow;
  arrow.moveTo(1, 16.6);
  arrow.lineTo(6, 16.6);
  p.setPen(QPen(QColor(230, 140, 0), 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(arrow);
  return pixmap;
}

QIcon ProgramIcon() {
  QIcon icon;
  // Each size is drawn afresh, not resampled from another.
  for (int size : {16, 32, 48, 64}) icon.addPixmap(ProgramPixmap(size));
  return icon;
}

}  // namespace kivra
