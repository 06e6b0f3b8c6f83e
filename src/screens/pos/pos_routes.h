#pragma once

#include <QString>

namespace ravelin::pos {

// The routes of the till and of the pages its checkout opens, as the pos area
// declares them.
inline const QString kTillPath = QStringLiteral("/pos");
inline const QString kSettlementPath = QStringLiteral("/pos/settlement");
inline const QString kTipPath = QStringLiteral("/pos/tip");
inline const QString kPaymentPath = QStringLiteral("/pos/payment");
inline const QString kReceiptPath = QStringLiteral("/pos/receipt");

} // namespace ravelin::pos
