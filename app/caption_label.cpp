/*
 * Paints the caption directly instead of leaving it to QLabel, taking font, colour and text from
 * the label and only the height of the line from baseline_.
 */
#include "app/caption_label.h"

#include <QPainter>

namespace kivra {

CaptionLabel::CaptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAutoFillBackground(false);
}

void CaptionLabel::SetBaseline(qreal y) {
  baseline_ = y;
  update();
}

void CaptionLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 foregroundRole()));
  painter.drawText(QPointF(0, baseline_), text());
}

}  // namespace kivra
