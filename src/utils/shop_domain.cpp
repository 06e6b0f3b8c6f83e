#include "utils/shop_domain.h"

#include <QRegularExpression>

namespace ravelin {

bool isShopDomain(const QString& host)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\\.myshopify\\.com$"));
    return pattern.match(host).hasMatch();
}

} // namespace ravelin
