#pragma once

#include "models/pos/paid_sale.h"
#include "providers/print_dialog_provider.h"
#include "state/provider.h"
#include "utils/pos/till_documents.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

struct EmailRequest;
enum class EmailCategory;

// What a receipt action ends with, for the screen to show: the text, its tone and how
// long it stays; a failed e-mail offers to share the document it could not send.
struct ReceiptNotice {
    enum class Tone { normal, warning, error };
    enum class Share { none, receipt, giftCard };

    QString text;
    Tone tone = Tone::normal;
    int durationMs = 4000;
    Share share = Share::none;

    bool operator==(const ReceiptNotice&) const = default;
};

// The receipt screen's actions on a paid sale: the receipt and the gift card on the
// receipt printer (or as a PDF through the print dialog given), by e-mail through the
// outbox, and saved and opened to attach by hand. Each reads the settings, the shop
// and the staff user when it starts, never fails (a failure is its notice), and
// changes nothing of the sale. The documents and e-mails are the sale's alone.
class ReceiptActions {
public:
    explicit ReceiptActions(state::ProviderContainer& container) : container_(container) {}

    // Nothing on success (the printer or the dialog shows it).
    QCoro::Task<std::optional<ReceiptNotice>> printReceipt(PaidSale sale, PdfPrintDialog dialog) const;
    QCoro::Task<std::optional<ReceiptNotice>> printGiftCard(PaidSale sale, PdfPrintDialog dialog) const;
    // The send to `to` under the sale's id, or the next free one when that went to
    // someone else (EmailService::idFor); for another address, a send of its own
    // (EmailService::resendId).
    QCoro::Task<ReceiptNotice> emailReceipt(PaidSale sale, QString to, bool anotherAddress) const;
    QCoro::Task<ReceiptNotice> emailGiftCard(PaidSale sale, QString to) const;
    QCoro::Task<ReceiptNotice> shareReceipt(PaidSale sale) const;
    QCoro::Task<ReceiptNotice> shareGiftCard(PaidSale sale) const;

    // The documents and e-mails of the sale as this till would make them now.
    PosReceipt receiptDocument(const PaidSale& sale) const;
    GiftCardDocument giftCardDocument(const PaidSale& sale) const;
    EmailRequest receiptEmail(const PaidSale& sale, const QString& to) const;
    EmailRequest giftCardEmail(const PaidSale& sale, const QString& to) const;

    // "receipt_" + the order name without "#" + ".pdf".
    static QString receiptFileName(const QString& orderName);
    static inline const QString kGiftCardFileName = QStringLiteral("gift_card.pdf");

private:
    // To the one address, about the sale's order, asked for by the staff user selected.
    EmailRequest saleEmail(const PaidSale& sale, const QString& to, EmailCategory category) const;
    QString shopName() const;
    std::optional<QString> staffName() const;

    state::ProviderContainer& container_;
};

extern const state::Provider<std::shared_ptr<ReceiptActions>> receiptActionsProvider;

} // namespace ravelin
