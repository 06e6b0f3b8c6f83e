#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

#include <optional>

namespace ravelin {

// Follows the cursors of one listing of the online store. A store that hands out a
// cursor it gave before, or no cursor to a next page, would keep the listing going
// forever, as would one whose listing never ends: each of them fails the listing
// with a ShopifyException that names it.
class PageCursors {
public:
    PageCursors(QString listing, int maxPages) : listing_(std::move(listing)), maxPages_(maxPages) {}

    // The cursor of the page after this connection's, or none after the last page.
    std::optional<QJsonValue> next(const QJsonObject& connection);

private:
    [[noreturn]] void stop(const QString& what) const;

    QString listing_;
    int maxPages_;
    int pages_ = 0;
    QSet<QString> seen_;
};

} // namespace ravelin
