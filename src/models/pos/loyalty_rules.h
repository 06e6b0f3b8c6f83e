#pragma once

#include <QtGlobal>

// The loyalty scheme's money rules, earning and spending side by side. Points are
// whole; pence are whole.
namespace ravelin::loyalty_rules {

// The points a sale earns: the earn rate for each whole pound of its value (the tip and
// a gift card used as tender play no part); a negative value loses points the same way.
qint64 pointsEarned(qint64 earnRate, qint64 saleValuePence);

// The most a balance pays toward what is payable, at the value of a point in pounds: the
// balance's worth floored to the penny, never below 0 (an overdrawn balance pays
// nothing), never above the payable.
qint64 redeemablePence(qint64 pointsBalance, double pointValue, qint64 payablePence);

// The points that pay these pence: rounded up, at least one for any pence, at most the
// balance; 0 for no pence or a point worth nothing.
qint64 pointsToRedeem(qint64 pence, qint64 pointsBalance, double pointValue);

} // namespace ravelin::loyalty_rules
