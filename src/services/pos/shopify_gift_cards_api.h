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
// one taken as tender, finding one by its code, and what all of them still hold.
class ShopifyGiftCardsApi {
public:
    explicit ShopifyGiftCardsApi(std::shared_ptr<ShopifyClient> client) : client_(std::move(client)) {}

    // Issues a card of the value; it is registered to the customer when the id is a
    // store customer's global id. Fails with GiftCardMaybeIssuedException when the
    // store answered with gift-card errors and no card (it may exist all the same).
    QCoro::Task<IssuedGiftCard> issueGiftCard(std::optional<QString> customerId, QString note, qint64 valuePence);
    // Takes the amount off the card; gives its new balance in pounds (0 when the store
    // gives none).
    QCoro::Task<double> debitGiftCard(QString giftCardId, QString note, double amountPounds);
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
