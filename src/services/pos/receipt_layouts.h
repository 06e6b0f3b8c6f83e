#pragma once

#include "models/pos/paid_sale.h"
#include "models/pos/pos_settlement.h"
#include "services/pos/escpos_builder.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace ravelin {

// The paper layouts of the network receipt printer: pure functions from plain values
// to ESC/POS bytes, each starting with a reset and ending with a cut. None reads a
// setting or the clock; the printer service hands in the shop's details and the time.
// Amounts print as pence ÷ 100 with two decimals and no currency sign.

// "-1.50": pence ÷ 100, two decimals, no thousands separator, no currency sign.
QString paperMoney(qint64 pence);
// "dd/MM/yyyy HH:mm" in local time.
QString paperStamp(const QDateTime& time);
// The code without its blanks, in groups of four separated by single blanks.
QString spacedCode(const QString& code);

// The sale's slip: a summary of the total charged, how it was paid, the cash tendered
// and the change; no item lines or VAT breakdown (those are on the screen and the PDF).
QByteArray buildSaleReceipt(const PaidSale& sale, const QString& shopName, const std::optional<QString>& vatNumber,
    const QDateTime& time, ReceiptWidth width);
// The gift card the sale issued, as handed to the customer: its full code in the clear,
// and "For " + the customer's name when the sale has one.
QByteArray buildGiftCardReceipt(const PaidSale& sale, const QString& shopName, const QDateTime& time, ReceiptWidth width);
// The day's takings, card settlement and cash drawer, with room to sign for the count.
QByteArray buildSettlementReceipt(const PosSettlement& settlement, const QString& shopName,
    const std::optional<QString>& staffName, const QDateTime& time, ReceiptWidth width);
// A short page that proves the printer, the paper width and the pound sign's code page.
QByteArray buildPrinterTestPage(const QString& shopName, const QString& host, ReceiptWidth width);

} // namespace ravelin
