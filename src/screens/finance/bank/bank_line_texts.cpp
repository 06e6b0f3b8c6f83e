/*
 * Turns a bank line's pounds into the text and colour that show it, converting to pence before
 * formatting and treating zero as money in.
 */
#include "screens/finance/bank/bank_line_texts.h"

#include "utils/money_text.h"
#include "utils/pence.h"

#include <cmath>

namespace ravelin::payables {

QString unsignedLineAmount(double amount) { return money::pounds(pence::fromPounds(std::abs(amount))); }

QString signedLineAmount(double amount)
{
    return amount >= 0 ? QStringLiteral("+") + unsignedLineAmount(amount) : unsignedLineAmount(amount);
}

QColor lineAmountColour(double amount) { return amount >= 0 ? QColor(0x1b, 0x5e, 0x20) : QColor(0xb7, 0x1c, 0x1c); }

} // namespace ravelin::payables
