/*
 * Keeps the till's current cart and the parked carts in memory and mirrors both to boxes on disk.
 * Cart operations copy the present state, change the copy and pass it to one place that compares,
 * publishes and saves it, so a change made around that place would miss the disk. Attaching a
 * customer also starts an account look-up whose answer comes later; a generation number shared by
 * the operations tells a current answer from an outdated one. Parked carts follow a simpler path
 * in which each change saves the list.
 */
#include "providers/pos/pos_cart_provider.h"

#include "models/bar_identity.h"
#include "models/online_store/shopify_product.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/ids.h"
#include "providers/box_reads.h"
#include "providers/device_providers.h"
#include "providers/pos/loyalty_providers.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"
#include "utils/pence.h"

namespace ravelin {

namespace {

// Where failures of the draft and of the parked carts are logged.
const QString kDraftSource = QStringLiteral("pos-cart-draft");
const QString kParkedSource = QStringLiteral("parked-carts");

} // namespace

const state::NotifierProvider<PosCartNotifier> posCartProvider(QStringLiteral("posCartProvider"));

PosCartNotifier::PosCartNotifier() : writer_(kDraftSource) {}

PosCartState PosCartNotifier::build(state::Ref& ref)
{
    // Kept for the operations called after build, which open the box and look accounts up through
    // it.
    container_ = &ref.container();
    return restoredDraft();
}

PosCartState PosCartNotifier::restoredDraft()
{
    const auto stored = readBox(*container_, kBox, kDataKey, kDraftSource);
    if (!stored)
        return {};
    return decodeOrSetAside<PosCartState>(writer_, *stored, kDataKey, kDraftSource, [](const QByteArray& text) {
        return PosCartState::fromJsonText(text);
    }).value_or(PosCartState());
}

void PosCartNotifier::replace(PosCartState next)
{
    // An equal cart causes neither a state change nor a disk write, so callers may pass an
    // unchanged copy, as removeItem does for an unknown id.
    if (next == state())
        return;
    setState(std::move(next));
    // The state is already set here: without a box the cart still works in memory, only nothing is
    // saved.
    const std::optional<platform::Box> box = openBox(*container_, kBox);
    if (!box)
        return;
    platform::BoxBatch batch;
    // Lines decide this, not equality with an empty cart: a customer or discount on a cart without
    // lines lives in memory only and is gone after a restart.
    if (state().items.isEmpty())
        batch.remove(kDataKey);
    else
        batch.put(kDataKey, QString::fromUtf8(state().toJsonText()));
    writer_.apply(*box, std::move(batch));
}

template <typename F>
void PosCartNotifier::changeLines(const QString& variantId, F change)
{
    // Changes each line with that id, where addItem stops at the first. With no such line the copy
    // stays equal and replace ignores it.
    PosCartState next = state();
    for (PosCartItem& item : next.items) {
        if (item.variantId == variantId)
            change(item);
    }
    replace(std::move(next));
}

void PosCartNotifier::addItem(const QString& productTitle, const std::optional<QString>& sourceLocationId,
    const QString& variantId, const QString& variantTitle, double unitPrice, const std::optional<QString>& imageUrl)
{
    PosCartState next = state();
    for (PosCartItem& item : next.items) {
        if (item.variantId == variantId) {
            item.quantity = pence::add(item.quantity, 1);
            replace(std::move(next));
            return;
        }
    }
    PosCartItem item;
    item.variantId = variantId;
    item.productTitle = productTitle;
    item.variantTitle = variantTitle;
    item.unitPrice = unitPrice;
    item.imageUrl = imageUrl;
    item.sourceLocationId = sourceLocationId;
    next.items.append(std::move(item));
    replace(std::move(next));
}

void PosCartNotifier::addCustomItem(const QString& title, qint64 quantity, double unitPrice)
{
    PosCartItem item;
    // The fresh id keeps two custom lines of the same title and price apart; with a shared one,
    // updateQty and removeItem would hit both.
    item.variantId = PosCartItem::kCustomPrefix + platform::uuidV4();
    item.productTitle = title;
    item.variantTitle = PosCartItem::kCustomVariantTitle;
    item.unitPrice = unitPrice;
    item.quantity = std::max<qint64>(quantity, 1);
    item.isCustom = true;
    PosCartState next = state();
    next.items.append(std::move(item));
    replace(std::move(next));
}

void PosCartNotifier::updateQty(const QString& variantId, qint64 quantity)
{
    if (quantity <= 0) {
        removeItem(variantId);
        return;
    }
    changeLines(variantId, [quantity](PosCartItem& item) { item.quantity = quantity; });
}

void PosCartNotifier::removeItem(const QString& variantId)
{
    PosCartState next = state();
    next.items.removeIf([&](const PosCartItem& item) { return item.variantId == variantId; });
    replace(std::move(next));
}

void PosCartNotifier::toggleExcludeFromDiscount(const QString& variantId)
{
    changeLines(variantId, [](PosCartItem& item) { item.excludedFromDiscount = !item.excludedFromDiscount; });
}

void PosCartNotifier::applyManualDiscount(qint64 fixedPence, const std::optional<QString>& label, double percent)
{
    PosCartState next = state();
    // The two kinds exclude each other, so setting one zeroes the other: 10 percent with 500 pence
    // gives 10 percent and 0 pence, while 0 percent with 500 pence gives the 500 pence.
    if (percent > 0) {
        next.manualDiscountPercent = percent;
        next.manualDiscountPence = 0;
    } else {
        next.manualDiscountPercent = 0;
        next.manualDiscountPence = std::max<qint64>(fixedPence, 0);
    }
    next.discountLabel = label;
    replace(std::move(next));
}

PosCartState PosCartNotifier::clearDiscount()
{
    replace(state().copyWith({.clearDiscount = true}));
    return state();
}

void PosCartNotifier::setCustomer(
    const QString& customerId, const std::optional<QString>& name, const std::optional<QString>& email)
{
    // The redemption was chosen against the former customer's points, so it must not pass to the
    // new one.
    PosCartState next =
        state().copyWith({.customerId = customerId, .customerName = name, .customerEmail = email, .clearRedemption = true});
    next.loyaltyAccount.reset();
    replace(std::move(next));
    // Comes after replace, because the answer is taken only if the cart already names this
    // customer.
    lookUpAccount(customerId, false);
}

void PosCartNotifier::clearCustomer()
{
    // Cancelling ends the subscription, and the new generation makes an answer or queued cancel
    // still on its way count as outdated.
    ++lookupGeneration_;
    lookup_.cancel();
    replace(state().copyWith({.clearCustomer = true}));
}

void PosCartNotifier::setCustomerEmail(const QString& email)
{
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty())
        return;
    replace(state().copyWith({.customerEmail = trimmed}));
}

void PosCartNotifier::applyLoyaltyRedemption(qint64 pence, qint64 points)
{
    replace(state().copyWith({.redeemPointsSpent = points, .redeemPence = pence}));
}

PosCartState PosCartNotifier::clearLoyaltyRedemption()
{
    replace(state().copyWith({.clearRedemption = true}));
    return state();
}

void PosCartNotifier::applyGiftCardTender(const QString& giftCardId, const QString& last4, qint64 pence)
{
    replace(state().copyWith({.giftCardId = giftCardId, .giftCardPence = pence, .giftCardLast4 = last4}));
}

PosCartState PosCartNotifier::clearGiftCardTender()
{
    replace(state().copyWith({.clearGiftCard = true}));
    return state();
}

void PosCartNotifier::clear()
{
    ++lookupGeneration_;
    lookup_.cancel();
    replace(PosCartState());
}

QCoro::Task<> PosCartNotifier::clearSaved()
{
    auto saved = replaceSaved(PosCartState());
    co_await saved;
}

QCoro::Task<> PosCartNotifier::replaceSaved(PosCartState cart)
{
    ++lookupGeneration_;
    lookup_.cancel();
    replace(std::move(cart));
    // The empty batch writes nothing; it takes its place in the same ordered writer, so waiting
    // for it waits for the writes before it.
    const std::optional<platform::Box> box = openBox(*container_, kBox);
    if (!box)
        co_return;
    // After every draft write asked for, the clear's among them.
    co_await writer_.applied(*box, platform::BoxBatch());
}

void PosCartNotifier::restore(const PosCartState& cart)
{
    ++lookupGeneration_;
    lookup_.cancel();
    replace(cart);
    // Passing true keeps the account that came with the cart when the look-up finds none;
    // setCustomer passes false and has dropped the old account beforehand.
    if (cart.customerId && !cart.customerId->isEmpty())
        lookUpAccount(*cart.customerId, true);
}

// Follows the customer's account until its look-up ends, then applies it once, while
// the cart still has that customer. A newer look-up, a cleared cart or another
// customer supersedes it.
void PosCartNotifier::lookUpAccount(const QString& customerId, bool keepWhenNone)
{
    const int generation = ++lookupGeneration_;
    lookup_.cancel();
    auto apply = [this, customerId, keepWhenNone, generation](const auto&, const auto& next) {
        if (generation != lookupGeneration_ || next.isLoading())
            return;
        // Raising the number makes this the only answer taken, and lets the queued call see
        // whether it is still wanted. If look-up 5 answers, the number becomes 6; should a new
        // look-up raise it to 7 before the queued call runs, that call holds 6 and leaves the new
        // subscription alone.
        ++lookupGeneration_;
        // The subscription ends after this call, never inside it.
        QMetaObject::invokeMethod(
            this, [this, generation = lookupGeneration_] {
                if (generation == lookupGeneration_)
                    lookup_.cancel();
            },
            Qt::QueuedConnection);
        // An error ends the look-up like an answer but leaves the cart as it is.
        if (!next.isData() || state().customerId != customerId)
            return;
        const std::optional<LoyaltyAccount>& found = *next.value();
        if (!found && keepWhenNone)
            return;
        PosCartState updated = state();
        updated.loyaltyAccount = found;
        replace(std::move(updated));
    };
    // Holding the subscription keeps the account's provider listened to, and so alive, until the
    // answer is in.
    lookup_ = container_->listen(loyaltyAccountProvider(customerId), apply, true);
}

const state::NotifierProvider<ParkedCartsNotifier> parkedCartsProvider(QStringLiteral("parkedCartsProvider"));

ParkedCartsNotifier::ParkedCartsNotifier() : writer_(kParkedSource) {}

QList<ParkedCart> ParkedCartsNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    const auto stored = readBox(*container_, kBox, kDataKey, kParkedSource);
    if (!stored)
        return {};
    // One time is read for the whole list, so the parked carts are all decoded against the same
    // moment.
    const QDateTime now = container_->read(clockProvider)();
    return decodeOrSetAside<QList<ParkedCart>>(writer_, *stored, kDataKey, kParkedSource, [now](const QByteArray& text) {
        return ParkedCart::listFromJsonText(text, now);
    }).value_or(QList<ParkedCart>());
}

QString ParkedCartsNotifier::park(const PosCartState& cart, const QString& label)
{
    ParkedCart parked{platform::uuidV4(), label, container_->read(clockProvider)(), cart};
    QList<ParkedCart> next = state();
    next.append(parked);
    save(std::move(next));
    return parked.id;
}

void ParkedCartsNotifier::remove(const QString& id)
{
    QList<ParkedCart> next = state();
    next.removeIf([&](const ParkedCart& parked) { return parked.id == id; });
    save(std::move(next));
}

void ParkedCartsNotifier::save(QList<ParkedCart> carts)
{
    // The list is moved into the state first, so what is saved below is read back from there.
    // Unlike the draft, an empty list is written and not removed.
    setState(std::move(carts));
    const std::optional<platform::Box> box = openBox(*container_, kBox);
    if (!box)
        return;
    platform::BoxBatch batch;
    batch.put(kDataKey, QString::fromUtf8(ParkedCart::listToJsonText(state())));
    writer_.apply(*box, std::move(batch));
}

std::optional<QString> sourceLocationForLine(const QString& productTitle, const ProductVariant& variant,
    const std::optional<QString>& barLocationId, const std::optional<QString>& shopLocationId)
{
    const std::optional<QString> shop =
        shopLocationId && !shopLocationId->isEmpty() ? shopLocationId : std::nullopt;
    if (!barLocationId || barLocationId->isEmpty())
        return shop;
    if (BarIdentity::builtIn().isBarTitle(productTitle))
        return barLocationId;
    // With 3 at the bar and 0 in the shop the line is sold from the bar; with 3 and 2 it is sold
    // from the shop. A shop level of -1 is not 0, so that also gives the shop.
    if (variant.availableAt(*barLocationId) >= 1 && (!shop || variant.availableAt(*shop) == 0))
        return barLocationId;
    return shop;
}

} // namespace ravelin
