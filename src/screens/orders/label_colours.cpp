/*
 * Gives each label colour one fixed shade, used by both the drawn rows and the order tiles, so a
 * status looks alike in both.
 */
#include "screens/orders/label_colours.h"

namespace ravelin::orders {

QColor labelColour(LabelColour colour)
{
    switch (colour) {
    case LabelColour::green:
        return QColor(0x2E, 0x7D, 0x32);
    case LabelColour::orange:
        return QColor(0xEF, 0x6C, 0x00);
    case LabelColour::amber:
        return QColor(0xFF, 0x8F, 0x00);
    case LabelColour::red:
        return QColor(0xC6, 0x28, 0x28);
    case LabelColour::blue:
        return QColor(0x15, 0x65, 0xC0);
    case LabelColour::darkOrange:
        return QColor(0xE6, 0x51, 0x00);
    case LabelColour::grey:
        break;
    }
    // Grey ends here, as would a value without a case.
    return QColor(0x75, 0x75, 0x75);
}

} // namespace ravelin::orders
