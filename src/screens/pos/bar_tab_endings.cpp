/*
 * Ends a bar tab in one of five ways: into the till cart, to payment, closed as paid elsewhere,
 * written off or deleted. Each coroutine keeps its widget in a QPointer, since the screen can
 * close during a wait, and holds the tab's claim in a local until it returns; the write-off claims
 * only once its dialog is answered. Failures of the awaited tab calls are caught here and become a
 * message, with a false or empty result where there is one. Transfer and payment first wait for
 * settleTab and turn away a tab without lines.
 */
#include "screens/pos/bar_tab_endings.h"

#include "models/pos/pos_payment.h"
#include "navigation/router.h"
#include "platform/error.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_sale_road.h"
#include "providers/pos/pos_settings.h"
#include "providers/shell/shell_settings.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/bar/write_off_dialog.h"
#include "screens/pos/pos_routes.h"
#include "state/provider_container.h"
#include "widgets/confirm_action.h"
#include "widgets/dialog_wait.h"
#include "widgets/transient_message.h"

#include <QPointer>

namespace ravelin::pos {

namespace {

// Passed for each variant line copied to the cart, whatever its variant; the line's own title
// travels separately.
const QString kDefaultVariantTitle = QStringLiteral("Default Title");
const QString kInTillCartInBarTabMode = QStringLiteral(
    "The drinks are waiting in the till cart. Bar Tablet Mode opens no till: switch it off in Settings to take "
    "payment there.");

// Takes the QPointer rather than a bare widget so that it can be called after a co_await: once the
// screen is gone, the text is dropped.
void say(const QPointer<QWidget>& context, const QString& text, ui::MessageTone tone = ui::MessageTone::Normal)
{
    if (context)
        ui::showTransientMessage(context, text, tone);
}

// The tab's claim, or none after saying that another action holds it.
std::shared_ptr<const TabEndingClaim> claim(
    state::ProviderContainer& container, const QPointer<QWidget>& context, const QString& localId)
{
    // The caller must keep this pointer in a named local for its whole run; dropping it early
    // would let a second action on the same tab begin.
    std::shared_ptr<const TabEndingClaim> held = container.notifier(barTabsProvider).claimEnding(localId);
    if (!held)
        say(context, BarTabsNotifier::kEndingUnderWayMessage);
    return held;
}

void copyToTillCart(state::ProviderContainer& container, const DraftOrder& tab)
{
    const std::optional<QString> bar = container.notifier(barLocationIdProvider).ensureLoaded();
    PosCartNotifier& cart = container.notifier(posCartProvider);
    for (const DraftOrderLineItem& line : tab.lineItems) {
        if (!line.variantId) {
            cart.addCustomItem(line.title, line.quantity, line.price);
            continue;
        }
        // An empty location counts as none given, so a line with "" takes the bar's. If the bar
        // has none either, the item goes in without a source.
        const std::optional<QString> source = line.locationId && !line.locationId->isEmpty() ? line.locationId : bar;
        // addItem is given no quantity, so a line of 3 makes three calls, while a custom line
        // passes its 3 in one. A quantity of 0 adds nothing here.
        for (qint64 unit = 0; unit < line.quantity; ++unit)
            cart.addItem(line.title, source, *line.variantId, kDefaultVariantTitle, line.price, std::nullopt);
    }
}

} // namespace

// The cart is filled before the tab is deleted: a failed delete then leaves the drinks in both
// places, which staff can put right, whereas the other order could lose them. True therefore means
// the cart was filled, even if the tab is still there.
QCoro::Task<bool> transferTabToTill(state::ProviderContainer& container, QWidget* context, QString localId)
{
    const QPointer<QWidget> shown(context);
    const std::shared_ptr<const TabEndingClaim> held = claim(container, shown, localId);
    if (!held)
        co_return false;
    BarTabsNotifier& tabs = container.notifier(barTabsProvider);
    DraftOrder tab;
    try {
        tab = co_await tabs.settleTab(localId);
    } catch (...) {
        say(shown, QStringLiteral("Failed to transfer the tab: ") + errorMessage(std::current_exception()),
            ui::MessageTone::Error);
        co_return false;
    }
    if (tab.lineItems.isEmpty()) {
        say(shown, QStringLiteral("This tab has no items to transfer."));
        co_return false;
    }
    copyToTillCart(container, tab);
    QString failure;
    try {
        co_await tabs.deleteTab(localId);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    const bool barTabMode = container.read(barTabModeProvider);
    if (!failure.isEmpty()) {
        QString text = QStringLiteral("Items added to POS, but closing the tab failed: ") + failure
            + QStringLiteral(". Delete the tab manually.");
        if (barTabMode)
            text += u' ' + kInTillCartInBarTabMode;
        say(shown, text, ui::MessageTone::Warning);
    } else if (barTabMode) {
        say(shown, kInTillCartInBarTabMode);
    }
    container.notifier(tabManagerProvider).openOrFocus(kTillPath);
    co_return true;
}

QCoro::Task<> takeTabPayment(
    state::ProviderContainer& container, navigation::Router& router, QWidget* context, QString localId)
{
    const QPointer<QWidget> shown(context);
    const QPointer<navigation::Router> routing(&router);
    const std::shared_ptr<const TabEndingClaim> held = claim(container, shown, localId);
    if (!held)
        co_return;
    DraftOrder tab;
    try {
        tab = co_await container.notifier(barTabsProvider).settleTab(localId);
    } catch (...) {
        say(shown, QStringLiteral("Failed to take payment: ") + errorMessage(std::current_exception()),
            ui::MessageTone::Error);
        co_return;
    }
    if (tab.lineItems.isEmpty()) {
        say(shown, QStringLiteral("Add at least one item before taking payment."));
        co_return;
    }
    // The user may have left while the tab settled; with the screen or router gone, nothing is
    // handed on and no page opens.
    if (!shown || !routing)
        co_return;
    const bool tip = container.notifier(tipPromptEnabledProvider).ensureLoaded();
    // The claim stays with the tab's payment until the road has ended it, so nothing on
    // this till ends the tab another way meanwhile.
    container.read(posSaleRoadProvider)->holdTabEnding(tab.id, held);
    // The hold has to come before this line: tab is moved from here, so its id could no longer be
    // relied on, and this coroutine's own copy of the claim ends when it returns.
    routing->go(tip ? kTipPath : kPaymentPath, QVariant::fromValue(PosPaymentArgs::forBarTab(std::move(tab))));
}

// Only asks. No claim is taken while the question is open, so closeTabPaidOnPos can still refuse
// after a confirmation.
void askToClosePaidOnPos(QWidget* context, std::function<void()> onConfirm)
{
    ui::confirmAction(context, QStringLiteral("Paid on Shopify POS?"),
        QStringLiteral("This closes the tab at \u00A30 in Shopify (payment taken separately on the POS terminal) and "
                       "deducts the stock for these items.\n\nOnly use this when the money has already been taken on "
                       "the Shopify POS."),
        QStringLiteral("Close tab & deduct stock"), std::move(onConfirm));
}

QCoro::Task<bool> closeTabPaidOnPos(state::ProviderContainer& container, QWidget* context, QString localId)
{
    const QPointer<QWidget> shown(context);
    const std::shared_ptr<const TabEndingClaim> held = claim(container, shown, localId);
    if (!held)
        co_return false;
    try {
        const QString order = co_await container.notifier(barTabsProvider).finaliseTab(localId);
        say(shown, QStringLiteral("Tab closed as ") + order + QStringLiteral(" (paid on POS); stock deducted."),
            ui::MessageTone::Success);
        co_return true;
    } catch (...) {
        say(shown, QStringLiteral("Failed to close tab: ") + errorMessage(std::current_exception()), ui::MessageTone::Error);
    }
    co_return false;
}

// The tab comes by value because the dialog suspends this coroutine, and the caller's copy may be
// gone by the time it is answered.
QCoro::Task<std::optional<BarTabWriteOff>> writeOffTabAsked(
    state::ProviderContainer& container, QWidget* context, DraftOrder tab)
{
    const QPointer<QWidget> shown(context);
    QPointer<QDialog> dialog = new bar::WriteOffDialog(tab, context);
    co_await ui::awaitDialog(dialog);
    if (!dialog || !shown)
        co_return std::nullopt;
    // The cast matters: QDialog has a non-virtual result() of its own, an int, and the base
    // pointer would call that one.
    const std::optional<bar::WriteOffResult> answer = static_cast<bar::WriteOffDialog*>(dialog.data())->result();
    dialog->deleteLater();
    if (!answer)
        co_return std::nullopt;
    // Claimed only now, so an open dialog does not block the other endings. If one of them has
    // begun meanwhile, the answer is dropped.
    const std::shared_ptr<const TabEndingClaim> held = claim(container, shown, tab.localId);
    if (!held)
        co_return std::nullopt;
    BarTabWriteOff record = BarTabWriteOff::create(WriteOffLineItem::linesOf(tab), answer->reason,
        answer->note.isEmpty() ? std::nullopt : std::optional<QString>(answer->note), bar::WriteOffDialog::tabLabel(tab), tab.totalPrice);
    try {
        co_await container.notifier(barTabsProvider).writeOffTab(tab.localId, record);
        co_return record;
    } catch (...) {
        say(shown, QStringLiteral("Write-off failed: ") + errorMessage(std::current_exception()), ui::MessageTone::Error);
    }
    co_return std::nullopt;
}

// Asks nothing itself, so any confirmation has to come before the call.
QCoro::Task<bool> deleteBarTab(state::ProviderContainer& container, QWidget* context, QString localId)
{
    const QPointer<QWidget> shown(context);
    const std::shared_ptr<const TabEndingClaim> held = claim(container, shown, localId);
    if (!held)
        co_return false;
    try {
        co_await container.notifier(barTabsProvider).deleteTab(localId);
        co_return true;
    } catch (...) {
        say(shown, QStringLiteral("Failed to delete tab: ") + errorMessage(std::current_exception()), ui::MessageTone::Error);
    }
    co_return false;
}

} // namespace ravelin::pos
