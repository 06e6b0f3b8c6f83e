#pragma once

#include "models/pos/parked_cart.h"
#include "models/pos/pos_cart.h"
#include "providers/ordered_box_writer.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "state/subscription.h"

#include <QString>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

struct ProductVariant;

// The device's one till cart, for the whole run, and its only writer: every operation
// builds a new cart value. The first read restores the draft kept in the box
// "pos_cart_draft" (key "data"); each later change is saved there, or removed once the
// cart has no lines, on a writer thread in order, so no tap waits for the disk. A
// draft that cannot be read is kept aside under another key and logged, and the cart
// starts empty.
class PosCartNotifier : public state::Notifier<PosCartState> {
    Q_OBJECT
public:
    static inline const QString kBox = QStringLiteral("pos_cart_draft");
    static inline const QString kDataKey = QStringLiteral("data");

    PosCartNotifier();

    PosCartState build(state::Ref& ref) override;

    // A line of that variant gets one more unit and keeps its first price, title and
    // location; otherwise a new line of quantity 1 is appended.
    void addItem(const QString& productTitle, const std::optional<QString>& sourceLocationId,
        const QString& variantId, const QString& variantTitle, double unitPrice,
        const std::optional<QString>& imageUrl);
    // A free-priced line of its own ("custom:" + a fresh UUID v4); a quantity below 1
    // becomes 1.
    void addCustomItem(const QString& title, qint64 quantity, double unitPrice);
    // 0 or less removes every line of that id; otherwise they take the quantity.
    void updateQty(const QString& variantId, qint64 quantity);
    void removeItem(const QString& variantId);
    void toggleExcludeFromDiscount(const QString& variantId);
    // A percentage above 0 replaces the fixed amount; otherwise the fixed pence, a
    // negative amount as 0. The label is stored as given.
    void applyManualDiscount(qint64 fixedPence, const std::optional<QString>& label, double percent);
    PosCartState clearDiscount();
    // Attaches the customer (an absent name or e-mail keeps the cart's), drops the
    // redemption and any account held, then looks the customer's account up; it is
    // taken only while the cart still has that customer. A failed look-up is ignored.
    void setCustomer(const QString& customerId, const std::optional<QString>& name,
        const std::optional<QString>& email);
    void clearCustomer();
    // A blank e-mail changes nothing; another is kept trimmed.
    void setCustomerEmail(const QString& email);
    void applyLoyaltyRedemption(qint64 pence, qint64 points);
    PosCartState clearLoyaltyRedemption();
    void applyGiftCardTender(const QString& giftCardId, const QString& last4, qint64 pence);
    PosCartState clearGiftCardTender();
    void clear();
    // Empties the cart and resumes once the empty cart is on disk: a sale finished is
    // forgotten by its journal only after that, so a till that ends in between never
    // starts again with the sold cart and no sale journaled for it.
    QCoro::Task<> clearSaved();
    // Makes the cart the one given and resumes once it is on disk (the sale key a
    // payment gives the cart, the lines left after a sale finished from it).
    QCoro::Task<> replaceSaved(PosCartState cart);
    // The cart replaces the current one as it is; with a customer, the account found
    // by a fresh look-up replaces the one it came with.
    void restore(const PosCartState& cart);
    QList<DraftOrderLineItem> toDraftOrderLineItems(const QString& defaultLocationId) const
    {
        return state().toDraftOrderLineItems(defaultLocationId);
    }

    // Waits until every draft write asked for so far is done.
    void waitForSaves() { writer_.waitForDone(); }

private:
    PosCartState restoredDraft();
    void replace(PosCartState next);
    void lookUpAccount(const QString& customerId, bool keepWhenNone);
    template <typename F>
    void changeLines(const QString& variantId, F change);

    state::ProviderContainer* container_ = nullptr;
    OrderedBoxWriter writer_;
    state::Subscription lookup_;
    int lookupGeneration_ = 0;
};

extern const state::NotifierProvider<PosCartNotifier> posCartProvider;

// The carts parked on this device (box "parked_carts", key "data"), in the order
// parked, without limit. Each change saves the whole list on a writer thread in order.
// A list that cannot be read is kept aside under another key and logged, and the list
// starts empty.
class ParkedCartsNotifier : public state::Notifier<QList<ParkedCart>> {
    Q_OBJECT
public:
    static inline const QString kBox = QStringLiteral("parked_carts");
    static inline const QString kDataKey = QStringLiteral("data");

    ParkedCartsNotifier();

    QList<ParkedCart> build(state::Ref& ref) override;

    // Appends the cart with a fresh id, the label and the time now; gives the id.
    QString park(const PosCartState& cart, const QString& label);
    // Drops every parked cart with that id.
    void remove(const QString& id);

    void waitForSaves() { writer_.waitForDone(); }

private:
    void save(QList<ParkedCart> carts);

    state::ProviderContainer* container_ = nullptr;
    OrderedBoxWriter writer_;
};

extern const state::NotifierProvider<ParkedCartsNotifier> parkedCartsProvider;

// The stock location a new product line is sold from: the shop's without a bar
// location; the bar's for a bar product by the built-in bar identity, or when the
// variant has at least 1 at the bar and none is given for the shop or it has exactly
// 0 there; otherwise the shop's. An empty id counts as none.
std::optional<QString> sourceLocationForLine(const QString& productTitle, const ProductVariant& variant,
    const std::optional<QString>& barLocationId, const std::optional<QString>& shopLocationId);

} // namespace ravelin
