// One draft order read afresh, so that a change of a shared tab's lines is applied to
// the lines the store holds now rather than to a list another device has since changed.
#include "services/bar/shopify_draft_orders_api.h"
#include "services/online_store/shopify_client.h"
#include "utils/json_builders.h"

namespace ravelin {

namespace {

const char* const kGetBarTab = "query GetBarTab($id: ID!) { draftOrder(id: $id) {"
                               " id name tags status customAttributes { key value }"
                               " lineItems(first: 100) { nodes { id title quantity"
                               " originalUnitPriceSet { shopMoney { amount currencyCode } } variant { id } } }"
                               " totalPriceSet { shopMoney { amount currencyCode } } } }";

} // namespace

QCoro::Task<std::optional<DraftOrder>> ShopifyDraftOrdersApi::getBarTab(QString draftOrderId)
{
    const QJsonObject data = co_await client_->graphqlWithThrottleRetry(QString::fromLatin1(kGetBarTab), jsonObject("id", draftOrderId));
    const QJsonValue node = data.value(QLatin1String("draftOrder"));
    if (!node.isObject())
        co_return std::nullopt;
    co_return DraftOrder::fromJson(node.toObject());
}

} // namespace ravelin
