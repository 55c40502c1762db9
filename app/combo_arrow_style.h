// A style for a small combo box with an edit field: its drop-down button is
// as narrow as the Windows one the form was laid out with, so the edit field
// keeps the width its prompt needs. Everything else is the base style's.
#pragma once

#include <QProxyStyle>

namespace kivra {

class NarrowComboArrowStyle : public QProxyStyle {
  Q_OBJECT
 public:
  explicit NarrowComboArrowStyle(int arrowWidth);

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl sub, const QWidget* widget) const override;

 private:
  int arrowWidth_;
};

}  // namespace kivra
