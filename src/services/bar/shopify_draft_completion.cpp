// What the till reads of a draft order it completes: whether the store has already
// made it an order, so that a sale is resumed rather than completed twice.
#include "services/bar/shopify_draft_orders_api.h"
#include "services/online_store/shopify_client.h"
#include "utils/json_builders.h"

namespace ravelin {

namespace {
const char* const kDraftOrderCompletion =
    "query DraftOrderCompletion($id: ID!) { draftOrder(id: $id) { id status order { id name tags } } }";
} // namespace

QCoro::Task<std::optional<CompletedOrder>> ShopifyDraftOrdersApi::draftOrderCompletion(QString draftOrderId)
{
    const QJsonObject data = co_await client_->graphqlWithThrottleRetry(QString::fromLatin1(kDraftOrderCompletion), jsonObject("id", draftOrderId));
    const QJsonObject order = data.value(QLatin1String("draftOrder")).toObject().value(QLatin1String("order")).toObject();
    const QString id = order.value(QLatin1String("id")).toString();
    if (id.isEmpty())
        co_return std::nullopt;
    CompletedOrder completed{id, order.value(QLatin1String("name")).toString()};
    for (const QJsonValue& tag : order.value(QLatin1String("tags")).toArray())
        completed.tags.append(tag.toString());
    co_return completed;
}

} // namespace ravelin
