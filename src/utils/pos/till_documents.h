#pragma once

#include "models/pos/pos_live_models.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin {

// One till sale as its receipt shows it: the shop as this till holds it, the time it is
// made, and the sale's figures as its paid sale gave them.
struct PosReceipt {
    QString shopName;
    QString businessAddress;
    QString vatNumber;
    QDateTime date;
    PosLiveReceipt sale;
    // The receipt printer's 80 mm roll, else A4.
    bool thermal = false;
};

// A gift card sold at the till, as printed for the customer.
struct GiftCardDocument {
    QString code;
    std::optional<QString> customerName;
    QString shopName;
    qint64 valuePence = 0;
    bool thermal = false;
};

// The sales receipt: one page, on the roll as tall as its content, on A4 a 280 pt column
// centred at the top. The sale's VAT breakdown is shown when the shop has a VAT number.
QCoro::Task<QByteArray> buildPosReceiptPdf(PosReceipt receipt);

// The printable gift card with a QR code of its code (160 pt on the roll, 220 pt on A4).
QCoro::Task<QByteArray> buildGiftCardPdf(GiftCardDocument card);

} // namespace ravelin
