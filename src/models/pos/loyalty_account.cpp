/*
 * Stores and reads loyalty accounts, and derives the document id from a customer id. Reading
 * insists on the customer id first, which lets the later date error name the account.
 */
#include "models/pos/loyalty_account.h"

#include "models/stored_fields.h"
#include "platform/error.h"

#include <QUrl>

namespace ravelin {

QVariantMap LoyaltyAccount::toMap() const
{
    QVariantMap map{{kCustomerId, customerId}, {kCustomerName, customerName},
        {kPointsBalance, pointsBalance}, {kTotalSpendPence, totalSpendPence},
        {kLastUpdated, stored::isoText(lastUpdated)}};
    stored::putText(map, kCustomerEmail, customerEmail);
    return map;
}

LoyaltyAccount LoyaltyAccount::fromMap(const QVariantMap& map)
{
    LoyaltyAccount account;
    account.customerId = stored::requiredText(map, kCustomerId);
    account.customerName = stored::text(map, kCustomerName);
    account.customerEmail = stored::optionalText(map, kCustomerEmail);
    // A missing balance or spend starts at 0; a stored value that is not a whole number fails
    // instead of being taken as 0.
    account.pointsBalance = stored::checkedInteger(map, kPointsBalance).value_or(0);
    account.totalSpendPence = stored::checkedInteger(map, kTotalSpendPence).value_or(0);
    // Presence is tested first because a missing date and an unreadable one are treated
    // differently: the first takes the current time, the second throws.
    if (!map.contains(kLastUpdated)) {
        account.lastUpdated = QDateTime::currentDateTime();
    } else if (const auto when = stored::optionalDateTime(map, kLastUpdated)) {
        account.lastUpdated = *when;
    } else {
        throw Error(QStringLiteral("The loyalty account of %1 has no valid lastUpdated date.").arg(account.customerId));
    }
    return account;
}

QString LoyaltyAccount::safeId(const QString& customerId)
{
    // The last segment is made safe too: a segment such as ".." or one holding "%2F"
    // would otherwise address another document.
    QString safe = customerId;
    const QUrl url(customerId, QUrl::StrictMode);
    if (url.isValid()) {
        // Kept percent-encoded, so an encoded slash does not split a segment: "a%2Fb" stays whole
        // and ends as "a_2Fb". Text that is no valid URL, such as "a b", skips this and becomes
        // "a_b".
        const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
        if (!segments.isEmpty())
            safe = segments.last();
    }
    // Each disallowed UTF-16 unit becomes one "_", so the length is kept and ".." turns into "__".
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
            || u == u'_' || u == u'-';
        if (!allowed)
            c = u'_';
    }
    return safe;
}

} // namespace ravelin
