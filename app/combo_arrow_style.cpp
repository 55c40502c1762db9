/*
 * Moves the border between a combo box's arrow and its edit field, so that the arrow is at most
 * arrowWidth_ wide and the field gains what the arrow loses.
 */
#include "app/combo_arrow_style.h"

#include <QStyleOptionComplex>

namespace kivra {

NarrowComboArrowStyle::NarrowComboArrowStyle(int arrowWidth) : arrowWidth_(arrowWidth) {}

QRect NarrowComboArrowStyle::subControlRect(ComplexControl control,
                                            const QStyleOptionComplex* option, SubControl sub,
                                            const QWidget* widget) const {
  QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
  if (control != CC_ComboBox || (sub != SC_ComboBoxArrow && sub != SC_ComboBoxEditField))
    return rect;
  const QRect arrow = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
  // Measured from the base style for both parts, so they shift alike and still meet: a base arrow
  // of 20 with arrowWidth_ 15 moves the border by 5.
  const int spare = arrow.width() - arrowWidth_;
  if (spare <= 0) return rect;
  // Whatever the base style gives the arrow beyond its width goes to the field.
  const bool rightToLeft = option->direction == Qt::RightToLeft;
  if (sub == SC_ComboBoxArrow)
    return rightToLeft ? rect.adjusted(0, 0, -spare, 0) : rect.adjusted(spare, 0, 0, 0);
  return rightToLeft ? rect.adjusted(-spare, 0, 0, 0) : rect.adjusted(0, 0, spare, 0);
}

}  // namespace kivra
