/*
 * Gives the till header a hidden, empty widget in the clock-in button's place.
 */
#include "screens/pos/till_stand_ins.h"

namespace ravelin::pos {

QWidget* clockInButtonStandIn(QWidget* parent)
{
    auto* button = new QWidget(parent);
    button->setObjectName(QStringLiteral("clockInButton"));
    button->hide();
    return button;
}

} // namespace ravelin::pos
