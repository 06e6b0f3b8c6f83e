#include "utils/shop_domain.h"

#include "platform/error.h"

#include <QRegularExpression>

namespace ravelin {

bool isShopDomain(const QString& host)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\\.myshopify\\.com$"));
    return pattern.match(host).hasMatch();
}

void requireShopDomain(const QString& host)
{
    if (!isShopDomain(host))
        throw Error(QStringLiteral("The store address \"%1\" is not a shop's own <name>.myshopify.com address").arg(host));
}

} // namespace ravelin
