/*
 * Walks a listing page by page: the caller passes in every page, the first included, and fetches
 * another only while a cursor comes back.
 */
#include "services/online_store/page_cursors.h"

#include "services/online_store/shopify_exception.h"

namespace ravelin {

std::optional<QJsonValue> PageCursors::next(const QJsonObject& connection)
{
    ++pages_;
    const QJsonObject pageInfo = connection.value(QLatin1String("pageInfo")).toObject();
    if (!pageInfo.value(QLatin1String("hasNextPage")).toBool())
        return std::nullopt;
    const QString cursor = pageInfo.value(QLatin1String("endCursor")).toString();
    if (cursor.isEmpty())
        stop(QStringLiteral("gave no cursor to the next page"));
    if (seen_.contains(cursor))
        stop(QStringLiteral("gave the same cursor twice"));
    // Reached only when another page follows, so with a limit of 3 a listing of exactly 3 pages
    // ends normally and a fourth is refused.
    if (pages_ >= maxPages_)
        stop(QStringLiteral("went past %1 pages").arg(maxPages_));
    seen_.insert(cursor);
    return QJsonValue(cursor);
}

void PageCursors::stop(const QString& what) const
{
    throw ShopifyException(QStringLiteral("The online store %1 while listing %2; the download stopped.").arg(what, listing_));
}

} // namespace ravelin
