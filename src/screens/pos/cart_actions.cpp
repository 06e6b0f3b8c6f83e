/*
 * Turns clicks in the cart panel into changes to the till's cart, with a dialog in between where
 * input is needed. Most dialogs go through openThen: nothing blocks, the function returns with the
 * dialog open, and the step runs later, when the user accepts. The steps fetch the notifier only
 * then, so they act on the cart as it is at that moment. They hold the container by reference, so
 * it must outlive the dialogs.
 */
#include "screens/pos/cart_actions.h"

#include "models/bar_identity.h"
#include "platform/detached_task.h"
#include "providers/accounting_config_provider.h"
#include "providers/device_providers.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_search_providers.h"
#include "providers/online_store/products_provider.h"
#include "screens/pos/bar_item_picker_dialog.h"
#include "screens/pos/custom_sale_dialog.h"
#include "screens/pos/customer_picker_dialog.h"
#include "screens/pos/discount_dialog.h"
#include "screens/pos/gift_card_redeem_dialog.h"
#include "screens/pos/parked_cart_dialogs.h"
#include "screens/pos/redeem_points_dialog.h"
#include "screens/pos/variant_picker_dialog.h"
#include "state/provider_container.h"
#include "widgets/transient_message.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace ravelin::pos {

namespace {

// Opens the dialog over the context; once it is accepted, hands it to the step.
template <typename Dialog, typename Step>
void openThen(Dialog* dialog, QWidget* context, Step step)
{
    // Deletion on close is deferred to the event loop, so the dialog still exists when accepted
    // hands it to the step; a step must copy what it needs for later. With context as receiver,
    // the step does not run once the context is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, context, [dialog, step] { step(*dialog); });
    dialog->open();
}

void say(QWidget* context, const QString& text)
{
    if (context->isVisible())
        ui::showTransientMessage(context, text);
}

QCoro::Task<> pickCustomer(QPointer<QWidget> context, state::ProviderContainer* container)
{
    // The picker can stay open for long; the QPointer turns null if the panel is destroyed
    // meanwhile, and then, as when nothing was chosen, the cart stays as it was.
    const std::optional<ShopifyCustomer> chosen = co_await showCustomerPicker(*container, context);
    if (!context || !chosen)
        co_return;
    container->notifier(posCartProvider).setCustomer(chosen->id, chosen->displayName, chosen->email);
}

double unitPrice(const ProductVariant& variant)
{
    bool ok = false;
    // The price is text: "12.50" gives 12.5, while text that does not parse, or parses to infinity
    // or NaN, gives 0.
    const double price = variant.price.toDouble(&ok);
    return ok && std::isfinite(price) ? price : 0;
}

void addBarVariant(state::ProviderContainer& container, const ShopifyProduct& product, const ProductVariant& variant,
    const std::optional<QString>& barLocationId)
{
    container.notifier(posCartProvider)
        .addItem(product.title, barLocationId, variant.id, variant.title, unitPrice(variant), product.imageUrl);
}

void restoreParked(state::ProviderContainer& container, const ParkedCart& parked)
{
    // Restores before removing, so the parked cart leaves the list only after the till has it.
    // Both callers pass a copy, not a reference into that list.
    container.notifier(posCartProvider).restore(parked.cart);
    container.notifier(parkedCartsProvider).remove(parked.id);
}

} // namespace

void pickPosCustomer(QWidget* context, state::ProviderContainer& container)
{
    platform::startDetached(pickCustomer(context, &container), QStringLiteral("pick-customer"));
}

void openDiscountDialog(QWidget* context, state::ProviderContainer& container)
{
    const PosCartState& cart = container.read(posCartProvider);
    auto* dialog = new DiscountDialog(cart.discountPence() > 0, cart.manualDiscountPence, cart.manualDiscountPercent,
        cart.discountLabel.value_or(QString()), context);
    openThen(dialog, context, [&container](const DiscountDialog& done) {
        const DiscountChoice& choice = *done.choice();
        PosCartNotifier& notifier = container.notifier(posCartProvider);
        if (choice.clear)
            notifier.clearDiscount();
        else
            notifier.applyManualDiscount(choice.fixedPence, choice.label, choice.percent);
    });
}

void redeemPoints(QWidget* context, state::ProviderContainer& container)
{
    const PosCartState& cart = container.read(posCartProvider);
    if (!cart.loyaltyAccount)
        return;
    const double pointValue = container.read(accountingConfigProvider).config.loyaltyRedemptionRate;
    // The third argument is what is left after the discount: a subtotal of 2000 pence less 500
    // gives 1500. A redemption already on the cart is not taken off it but passed beside it.
    auto* dialog = new RedeemPointsDialog(cart.loyaltyAccount->pointsBalance, pointValue,
        cart.subtotalPence() - cart.discountPence(), cart.redemptionPence(), context);
    openThen(dialog, context, [&container](const RedeemPointsDialog& done) {
        const PointsRedemption& redemption = *done.redemption();
        PosCartNotifier& notifier = container.notifier(posCartProvider);
        // Zero pence counts as clearing, so points worth nothing are not put on the cart.
        if (redemption.clear || redemption.pence <= 0)
            notifier.clearLoyaltyRedemption();
        else
            notifier.applyLoyaltyRedemption(redemption.pence, redemption.points);
    });
}

void addBarItem(QWidget* context, state::ProviderContainer& container)
{
    // valueOr falls back to an empty catalogue when there is no value, so products that are not
    // loaded end in the same message as having none.
    const Catalogue bar = container.read(barProductsProvider).valueOr({});
    if (bar.isEmpty()) {
        say(context, QStringLiteral("No Brindle's Bar products found — sync data first."));
        return;
    }
    const std::optional<QString> barLocationId = container.notifier(barLocationIdProvider).ensureLoaded();
    auto* dialog = new BarItemPickerDialog(bar, barLocationId, context);
    openThen(dialog, context, [context, &container, barLocationId](const BarItemPickerDialog& done) {
        const ProductRecord product = done.chosen();
        // The panel may have been hidden while the picker was open; nothing is then added to a
        // cart out of sight.
        if (!product || !context->isVisible())
            return;
        // The cart addresses its lines by variant id, so variants without one are dropped before
        // counting: one left is added at once, two or more open the variant picker, none ends
        // here.
        QList<ProductVariant> usable;
        for (const ProductVariant& variant : product->variants) {
            if (!variant.id.isEmpty())
                usable.append(variant);
        }
        if (usable.size() == 1) {
            addBarVariant(container, *product, usable.front(), barLocationId);
            return;
        }
        if (usable.isEmpty())
            return;
        VariantChoices choices;
        for (const ProductVariant& variant : usable)
            choices.append({product, variant});
        // barLocationId is captured by value because this callback can run after the enclosing
        // step has returned.
        openVariantPicker(product->title, choices, [&container, barLocationId](const VariantChoice& picked) {
            addBarVariant(container, *picked.product, picked.variant, barLocationId);
        }, context);
    });
}

void addCustomSale(QWidget* context, state::ProviderContainer& container)
{
    openThen(new CustomSaleDialog(context), context, [&container](const CustomSaleDialog& done) {
        const CustomSale& sale = *done.sale();
        container.notifier(posCartProvider).addCustomItem(sale.description, sale.qty, sale.price);
    });
}

void addGiftCard(QWidget* context, state::ProviderContainer& container)
{
    container.notifier(posScanningProvider).set(false);
    container.notifier(posProductSearchProvider).set(QStringLiteral("Gift Card"));
    say(context, QStringLiteral("Search set to \"Gift Card\" — add the gift-card product, then attach a customer. The "
                                "card is issued after payment."));
}

void redeemGiftCard(QWidget* context, state::ProviderContainer& container)
{
    if (container.read(posCartProvider).items.isEmpty()) {
        say(context, QStringLiteral("Add items to the cart first."));
        return;
    }
    // No step is attached to this dialog; it gets the container itself, so nothing here acts on
    // its result.
    auto* dialog = new GiftCardRedeemDialog(container, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void parkCart(QWidget* context, state::ProviderContainer& container)
{
    // A copy, not a reference: the step parks the cart as it stood when the dialog opened, and
    // clear() must not empty what is being parked.
    const PosCartState cart = container.read(posCartProvider);
    if (cart.items.isEmpty())
        return;
    // The label offered is the customer's name, or the time, such as 14:05, when the name is
    // missing or empty.
    const QString defaultLabel = cart.customerName && !cart.customerName->isEmpty()
        ? *cart.customerName
        : container.read(clockProvider)().toString(QStringLiteral("HH:mm"));
    openThen(new ParkCartDialog(defaultLabel, context), context, [context, &container, cart](const ParkCartDialog& done) {
        container.notifier(parkedCartsProvider).park(cart, *done.label());
        container.notifier(posCartProvider).clear();
        say(context, QStringLiteral("Cart parked"));
    });
}

void recallCart(QWidget* context, state::ProviderContainer& container)
{
    openThen(new RecallCartDialog(container, context), context, [context, &container](const RecallCartDialog& done) {
        // Copied out because the question below outlives the recall dialog.
        const ParkedCart parked = *done.chosen();
        if (!context->isVisible())
            return;
        if (container.read(posCartProvider).items.isEmpty()) {
            restoreParked(container, parked);
            return;
        }
        auto* ask = new QMessageBox(QMessageBox::Question, QStringLiteral("Replace current cart?"),
            QStringLiteral("The current cart has items. Recalling this parked cart will replace it. Continue?"),
            QMessageBox::NoButton, context);
        ask->setObjectName(QStringLiteral("replaceCartQuestion"));
        ask->setTextFormat(Qt::PlainText);
        ask->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        QPushButton* replace = ask->addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
        ask->setAttribute(Qt::WA_DeleteOnClose);
        // Buttons added by role are told apart with clickedButton(), not by the finished result.
        // Escape or closing the box is not Replace, so both carts then stay as they are.
        QObject::connect(ask, &QMessageBox::finished, context, [ask, replace, &container, parked] {
            if (ask->clickedButton() == replace)
                restoreParked(container, parked);
        });
        ask->open();
    });
}

} // namespace ravelin::pos
