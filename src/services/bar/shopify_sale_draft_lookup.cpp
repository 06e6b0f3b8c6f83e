// Finding a till sale's draft order by the sale's key, for a creation whose answer was
// lost. The store searches draft orders by tag but not by custom attribute, so the
// newest drafts tagged "pos-sale" are read, newest first, and the key matched here.
#include "services/bar/shopify_draft_orders_api.h"
#include "services/online_store/page_cursors.h"
#include "services/online_store/shopify_client.h"
#include "utils/json_builders.h"

#include <QJsonArray>

namespace ravelin {

namespace {

const char* const kFindSaleDraft = "query FindSaleDraft($first: Int!, $after: String) {"
                                   " draftOrders(first: $first, after: $after, reverse: true, sortKey: ID, query: \"tag:pos-sale\") {"
                                   " nodes { id customAttributes { key value } order { id name } }"
                                   " pageInfo { hasNextPage endCursor } } }";
// Divides kSaleDraftsSearched evenly: 200 / 50 gives four pages. The page count is an integer
// division, so a size such as 60 would give three pages and search only 180 drafts.
constexpr qsizetype kDraftsPerPage = 50;

// Both key and value must match exactly. A draft without customAttributes reads as an empty array
// and so does not match.
bool carriesKey(const QJsonObject& draft, const QString& saleKey)
{
    for (const QJsonValue& value : draft.value(QLatin1String("customAttributes")).toArray()) {
        const QJsonObject attribute = value.toObject();
        if (attribute.value(QLatin1String("key")).toString() == ShopifyDraftOrdersApi::kSaleKeyAttribute
            && attribute.value(QLatin1String("value")).toString() == saleKey)
            return true;
    }
    return false;
}

} // namespace

QCoro::Task<std::optional<FoundSaleDraft>> ShopifyDraftOrdersApi::findSaleDraft(QString saleKey)
{
    constexpr int kPages = int(kSaleDraftsSearched / kDraftsPerPage);
    PageCursors pages(QStringLiteral("the till sales' draft orders"), kPages);
    // A null cursor asks for the first page; later rounds replace it with the cursor of the page
    // just read.
    QJsonValue after = QJsonValue::Null;
    for (int page = 1;; ++page) {
        const QJsonObject data = co_await client_->graphqlWithThrottleRetry(
            QString::fromLatin1(kFindSaleDraft), jsonObject("first", kDraftsPerPage, "after", after));
        const QJsonObject connection = data.value(QLatin1String("draftOrders")).toObject();
        for (const QJsonValue& node : connection.value(QLatin1String("nodes")).toArray()) {
            const QJsonObject draft = node.toObject();
            if (!carriesKey(draft, saleKey))
                continue;
            // Drafts come newest first, so if several carry the key, the newest one is returned
            // and the search ends there.
            FoundSaleDraft found{draft.value(QLatin1String("id")).toString(), std::nullopt};
            const QJsonObject order = draft.value(QLatin1String("order")).toObject();
            // A draft not yet completed has a null order, which reads as an empty object with an
            // empty id, so found.order stays unset. Otherwise only id and name are filled, as the
            // query asks for no tags; draftOrderCompletion gives those.
            if (!order.value(QLatin1String("id")).toString().isEmpty())
                found.order = CompletedOrder{order.value(QLatin1String("id")).toString(), order.value(QLatin1String("name")).toString()};
            co_return found;
        }
        // The page count is tested first, so after the fourth page no further cursor is taken and
        // the search ends with none.
        const std::optional<QJsonValue> next = page < kPages ? pages.next(connection) : std::nullopt;
        if (!next)
            co_return std::nullopt;
        after = *next;
    }
}

} // namespace ravelin
