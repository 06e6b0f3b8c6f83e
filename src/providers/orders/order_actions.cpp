/*
 * Carries out what staff can do to an online order and says what to show afterwards. Each action
 * packs its store calls into a Steps function and hands it to run, which finds the client, makes
 * the calls, has the changed data read again and turns the outcome into a notice. The calls of one
 * action go one after another, and the first failure skips the rest. The actions are not
 * coroutines themselves: the task they return is run's own, which holds the order and the steps
 * but only refers to the container, so the container must outlive it.
 */
#include "providers/orders/order_actions.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/orders/orders_providers.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "services/online_store/shopify_exception.h"
#include "services/orders/shopify_orders_api.h"
#include "state/provider_container.h"

#include <functional>
#include <memory>

namespace ravelin {

namespace {

// What an action's store calls take besides the order: a move's location, a hold's
// note and date.
struct StepArgument {
    // Set by moveTo; empty for the other actions.
    QString locationId;
    // Set by schedule, already trimmed; empty means no note.
    QString note;
    // Set by schedule; a null date for the other actions.
    QDate date;
};

// An action's store calls on the order; they capture nothing.
using Steps = std::function<QCoro::Task<>(std::shared_ptr<ShopifyOrdersApi>, ShopifyOrder, StepArgument)>;

// Runs the action's store calls, then reads again the order they changed and the count
// of orders to fulfil; a store refusal is shown after the action's own words, anything
// else after "Error: ".
QCoro::Task<std::optional<OrderNotice>> run(state::ProviderContainer& container, Steps steps, ShopifyOrder order,
    StepArgument argument, QString failurePrefix, std::optional<OrderNotice> done)
{
    const std::shared_ptr<ShopifyOrdersApi> api = container.read(shopifyOrdersApiProvider);
    // No notice here looks the same as a success without words, so a caller that must tell them
    // apart asks connected().
    if (!api)
        co_return std::nullopt;
    // Kept for the reload, because the order itself is moved into the steps next.
    const QString orderId = order.id;
    try {
        QCoro::Task<> calls = steps(api, std::move(order), std::move(argument));
        co_await std::move(calls);
        // Not waited for, so the count does not hold up the notice; the order's own reload below
        // is waited for, and the screen has the new order when the notice arrives.
        platform::startDetached(container.notifier(ordersToFulfilProvider).refresh(), QStringLiteral("orders to fulfil"));
        QCoro::Task<> reload = container.notifier(ordersProvider).refreshOrder(orderId);
        co_await std::move(reload);
    } catch (const ShopifyException& e) {
        // Handlers are tried in order, so a store refusal is matched here first: a refused move
        // reads "Move failed: " and the store's message.
        co_return OrderNotice{failurePrefix + e.message(), OrderNotice::Tone::error};
    } catch (const std::exception& e) {
        co_return OrderNotice{QStringLiteral("Error: ") + errorMessage(e), OrderNotice::Tone::error};
    }
    co_return done;
}

} // namespace

bool OrderActions::connected() const { return container_.read(shopifyOrdersApiProvider) != nullptr; }

// Fulfils the order's open fulfilment orders in one call. Success gives no notice, so the reloaded
// order is the only sign of it.
QCoro::Task<std::optional<OrderNotice>> OrderActions::fulfil(ShopifyOrder order) const
{
    Steps steps = [](std::shared_ptr<ShopifyOrdersApi> api, ShopifyOrder order, StepArgument) -> QCoro::Task<> {
        const bool pickup = order.isCollectInShop();
        // The flag is false for an order collected in the shop and true for any other.
        co_await api->fulfillOrder(order.openFulfillmentOrderIds, !pickup);
        // The ready tag goes only after the fulfilment went through; a refusal above leaves it on
        // an order still waiting to be collected.
        if (pickup && order.isReadyToCollect())
            co_await api->removeOrderTag(order.id, kReadyTag);
    };
    return run(container_, std::move(steps), order, StepArgument{}, QStringLiteral("Fulfilment failed: "), std::nullopt);
}

QCoro::Task<std::optional<OrderNotice>> OrderActions::markReadyToCollect(ShopifyOrder order) const
{
    Steps steps = [](std::shared_ptr<ShopifyOrdersApi> api, ShopifyOrder order, StepArgument) -> QCoro::Task<> {
        co_await api->markReadyForPickup(order.openFulfillmentOrderIds);
        // Tagged only once the store has accepted the call above, so a refused order is not shown
        // as ready.
        co_await api->addOrderTag(order.id, kReadyTag);
    };
    return run(container_, std::move(steps), order, StepArgument{}, QStringLiteral("Update failed: "),
        OrderNotice{QStringLiteral("Marked ready to collect — customer notified."), OrderNotice::Tone::success});
}

QCoro::Task<std::optional<OrderNotice>> OrderActions::toggleShelfPicked(ShopifyOrder order) const
{
    Steps steps = [](std::shared_ptr<ShopifyOrdersApi> api, ShopifyOrder order, StepArgument) -> QCoro::Task<> {
        // The direction comes from the order passed in, not from a fresh read, so the caller
        // should pass the order as last reloaded.
        if (order.isShelfPicked())
            co_await api->removeOrderTag(order.id, kShelfTag);
        else
            co_await api->addOrderTag(order.id, kShelfTag);
    };
    return run(container_, std::move(steps), order, StepArgument{}, QStringLiteral("Tag update failed: "), std::nullopt);
}

QCoro::Task<std::optional<OrderNotice>> OrderActions::moveTo(ShopifyOrder order, ShopifyLocation location) const
{
    Steps steps = [](std::shared_ptr<ShopifyOrdersApi> api, ShopifyOrder order, StepArgument to) -> QCoro::Task<> {
        // One at a time in the order's own sequence; a refusal ends the loop, and those after it
        // are not tried.
        for (const QString& id : order.openFulfillmentOrderIds)
            co_await api->moveFulfillmentOrder(id, to.locationId);
    };
    return run(container_, std::move(steps), order, StepArgument{location.id, {}, {}}, QStringLiteral("Move failed: "),
        OrderNotice{QStringLiteral("Moved to ") + location.name});
}

QCoro::Task<std::optional<OrderNotice>> OrderActions::releaseHold(ShopifyOrder order) const
{
    Steps steps = [](std::shared_ptr<ShopifyOrdersApi> api, ShopifyOrder order, StepArgument) -> QCoro::Task<> {
        // Works on the fulfilment orders on hold, where the move and the schedule work on the open
        // ones.
        for (const QString& id : order.onHoldFulfillmentOrderIds)
            co_await api->releaseFulfillmentOrderHold(id);
    };
    return run(container_, std::move(steps), order, StepArgument{}, QStringLiteral("Release failed: "),
        OrderNotice{QStringLiteral("Hold released on ") + order.name});
}

QCoro::Task<std::optional<OrderNotice>> OrderActions::schedule(ShopifyOrder order, QString note, QDate date) const
{
    Steps steps = [](std::shared_ptr<ShopifyOrdersApi> api, ShopifyOrder order, StepArgument hold) -> QCoro::Task<> {
        // An empty note is passed as none, not as an empty text. A note of only spaces ends here
        // too: schedule trims it to nothing first.
        const std::optional<QString> note = hold.note.isEmpty() ? std::nullopt : std::optional<QString>(hold.note);
        for (const QString& id : order.openFulfillmentOrderIds)
            co_await api->holdFulfillmentOrder(id, note, hold.date);
    };
    // Day before month: the fifth day of March starts "05/03/". The words are made now but shown
    // only if run succeeds.
    const QString done = order.name + QStringLiteral(" scheduled for ") + date.toString(QStringLiteral("dd/MM/yyyy"));
    return run(container_, std::move(steps), order, StepArgument{{}, note.trimmed(), date},
        QStringLiteral("Schedule failed: "), OrderNotice{done});
}

} // namespace ravelin
