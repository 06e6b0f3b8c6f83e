/*
 * Sends one fulfilment mutation per fulfilment order, one after the other, and settles a lost
 * answer by reading that order's status back from the store. A refusal leaves the loop at once:
 * orders before it stay fulfilled, those after it are not touched. No mutation is sent a second
 * time here.
 */
#include "services/online_store/shopify_fulfilment.h"

#include "services/online_store/shopify_client.h"
#include "services/online_store/store_outcome_unknown.h"
#include "utils/json_builders.h"

#include <QJsonArray>

namespace ravelin {

namespace {

const char* const kFulfillmentOrderStatus = "query FulfillmentOrderStatus($id: ID!) { fulfillmentOrder(id: $id) { id status } }";
const char* const kFulfillOrder = "mutation FulfillOrder($fulfillment: FulfillmentV2Input!) {"
                                  " fulfillmentCreateV2(fulfillment: $fulfillment) { fulfillment { id status } userErrors { field message } } }";

QCoro::Task<bool> stillOpen(ShopifyClient& client, QString fulfillmentOrderId)
{
    const QJsonObject data =
        co_await client.graphqlWithThrottleRetry(QString::fromLatin1(kFulfillmentOrderStatus), jsonObject("id", fulfillmentOrderId));
    // One marked ready for pickup (IN_PROGRESS) is still to fulfil as well.
    const QString status = data.value(QLatin1String("fulfillmentOrder")).toObject().value(QLatin1String("status")).toString();
    co_return status == QLatin1String("OPEN") || status == QLatin1String("IN_PROGRESS");
}

} // namespace

bool isOpenFulfillmentOrder(const QJsonObject& fulfillmentOrder)
{
    return fulfillmentOrder.value(QLatin1String("status")).toString() == QLatin1String("OPEN");
}

QCoro::Task<> fulfillFulfillmentOrders(ShopifyClient& client, QStringList fulfillmentOrderIds, bool notifyCustomer)
{
    for (const QString& id : fulfillmentOrderIds) {
        const QJsonObject fulfillment = jsonObject("lineItemsByFulfillmentOrder", jsonArray(jsonObject("fulfillmentOrderId", id)), "notifyCustomer", notifyCustomer);
        // C++ allows no co_await inside a catch handler, so the exception is kept here and the
        // store is asked after the handler has ended.
        std::exception_ptr lost;
        try {
            co_await client.mutate(QString::fromLatin1(kFulfillOrder), jsonObject("fulfillment", fulfillment),
                QStringLiteral("fulfillmentCreateV2"), QStringLiteral("Fulfilment failed: "), QStringLiteral("The fulfilment"));
        } catch (const StoreOutcomeUnknown&) {
            lost = std::current_exception();
        }
        // The status is read only after a lost answer. The kept exception is raised again
        // unchanged, so the caller still sees which write it was about.
        if (lost && co_await stillOpen(client, id))
            std::rethrow_exception(lost);
    }
}

} // namespace ravelin
