#pragma once

#include "models/pos/gift_card_info.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin {

class ShopifyClient;

// The online store's gift cards as the till uses them: issuing one it sold, debiting
// one taken as tender, finding one by its code, and what all of them still hold. A
// card creation or a debit whose answer was lost raises StoreOutcomeUnknown; findIssuedByNote
// and hasDebit then tell whether the store did it, by the note the sale gave it.
class ShopifyGiftCardsApi {
public:
    // How many of the newest cards, and of a card's newest transactions, are read.
    static constexpr int kCardsSearched = 100;
    static constexpr int kTransactionsSearched = 100;

    explicit ShopifyGiftCardsApi(std::shared_ptr<ShopifyClient> client) : client_(std::move(client)) {}

    // Issues a card of the value; it is registered to the customer when the id is a
    // store customer's global id. Fails with GiftCardMaybeIssuedException when the
    // store answered with gift-card errors and no card (it may exist all the same). With
    // a code (8–20 letters and digits, newCode()), the card is made with it, so a card
    // found again by its note has a code known here.
    QCoro::Task<IssuedGiftCard> issueGiftCard(
        std::optional<QString> customerId, QString note, qint64 valuePence, std::optional<QString> code = std::nullopt);
    // A fresh card code: 16 lower-case letters and digits from the system's random source.
    static QString newCode();
    // Takes the amount off the card; gives its new balance in pounds (0 when the store
    // gives none).
    QCoro::Task<double> debitGiftCard(QString giftCardId, QString note, double amountPounds);
    // Whether the card holds a debit whose note is exactly this one, among its newest
    // kTransactionsSearched transactions. A card the store does not know fails.
    QCoro::Task<bool> hasDebit(QString giftCardId, QString note);
    // The card whose note is exactly this one, among the newest kCardsSearched cards;
    // none when there is none. Its code is empty: the store gives the whole code only
    // in answer to the card's creation.
    QCoro::Task<std::optional<IssuedGiftCard>> findIssuedByNote(QString note);
    // The enabled cards with a balance whose code is the one typed: its letters and
    // digits are searched whole, and only cards ending in its last four characters
    // are kept, so the characters printed in the clear on a card never find it alone.
    // Text that cannot be a whole code sends nothing and finds nothing.
    QCoro::Task<QList<GiftCardInfo>> searchGiftCardsByCode(QString typedCode);
    // What the enabled cards still hold, in pounds.
    QCoro::Task<double> outstandingGiftCardBalance();

private:
    std::shared_ptr<ShopifyClient> client_;
};

} // namespace ravelin
