// A one-line label that draws its text from its left edge on a baseline of
// its own choosing and paints no background. Where two labels overlap, each
// caption keeps to the rows that are its own; QLabel puts the baseline at
// the font's ascent, which is not where the glyphs of a stand-in font fit.
#pragma once

#include <QLabel>

namespace kivra {

class CaptionLabel : public QLabel {
  Q_OBJECT
 public:
  CaptionLabel(const QString& text, QWidget* parent);

  // In the label's coordinates; may fall between pixels on a high-DPI screen.
  void SetBaseline(qreal y);
  qreal Baseline() const { return baseline_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal baseline_ = 0;
};

}  // namespace kivra
