#pragma once

#include <QColor>
#include <QString>

namespace ravelin::payables {

// The amount without its sign: "£120.00", no thousands separator.
QString unsignedLineAmount(double amount);
// The amount as line lists show it: "+£12.50" for money in (zero and above), "£12.50"
// for money out, no thousands separator; in the colour lineAmountColour gives.
QString signedLineAmount(double amount);
QColor lineAmountColour(double amount);

} // namespace ravelin::payables
