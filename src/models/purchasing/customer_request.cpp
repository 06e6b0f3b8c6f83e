/*
 * Carries customer requests and their logged actions to and from stored maps, makes changed copies
 * and sorts lists of them. Reading fills gaps with defaults and holds each stored time at a fixed
 * UTC offset, so that later comparisons are cheap. Changes go through copyWith, which leaves the
 * original alone and sets the update time that daysSinceUpdate counts from. The order of requests
 * is written twice, once for a single pair and once for whole lists, and both must be changed
 * together.
 */
#include "models/purchasing/customer_request.h"

#include "models/stored_fields.h"

#include <QUuid>

#include <algorithm>
#include <utility>
#include <vector>

namespace ravelin {

QString requestStatusLabel(RequestStatus status)
{
    // Without a default case the compiler can warn when a status is added and has no label. The
    // empty text after the switch is for a value outside the enum.
    switch (status) {
    case RequestStatus::noted:
        return QStringLiteral("Noted");
    case RequestStatus::sourcing:
        return QStringLiteral("Sourcing");
    case RequestStatus::ordered:
        return QStringLiteral("Ordered");
    case RequestStatus::arrived:
        return QStringLiteral("Arrived");
    case RequestStatus::completed:
        return QStringLiteral("Completed");
    case RequestStatus::unavailable:
        return QStringLiteral("Not available");
    case RequestStatus::cancelled:
        return QStringLiteral("Cancelled");
    }
    return QString();
}

// Lists the open statuses by name, so a status added later counts as closed until it is named
// here.
bool requestStatusIsOpen(RequestStatus status)
{
    return status == RequestStatus::noted || status == RequestStatus::sourcing || status == RequestStatus::ordered
        || status == RequestStatus::arrived;
}

QString contactPreferenceLabel(ContactPreference preference)
{
    switch (preference) {
    case ContactPreference::any:
        return QStringLiteral("Any");
    case ContactPreference::phone:
        return QStringLiteral("Phone");
    case ContactPreference::text:
        return QStringLiteral("Text");
    case ContactPreference::email:
        return QStringLiteral("Email");
    case ContactPreference::doNotCall:
        return QStringLiteral("Don't call — text only");
    }
    return QString();
}

QDateTime customerRequestEpoch()
{
    // Midnight in the machine's own time zone, so the instant it stands for differs between zones.
    return QDateTime(QDate(2026, 1, 1), QTime(0, 0));
}

namespace {

// A local time held at its offset from UTC then: the same date, time and instant, but
// comparing and ordering it no longer asks the time-zone rules every time, which on a
// list of thousands is most of the work.
QDateTime requestFixedOffset(const QDateTime& local)
{
    // An invalid time has no offset to work out, and one that is not local already carries its own
    // rule, so both pass through unchanged.
    if (!local.isValid() || local.timeSpec() != Qt::LocalTime)
        return local;
    const qint64 instant = local.toMSecsSinceEpoch();
    // Reading the same wall clock as if it were UTC makes the difference to the true instant the
    // offset. For 12:00 in a zone one hour ahead, the instant is 11:00 UTC, the difference
    // 3,600,000 ms and the offset 3600 seconds.
    const qint64 wallClock = QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
    return QDateTime(local.date(), local.time(), Qt::OffsetFromUTC, int((wallClock - instant) / 1000));
}

// A time stored as ISO-8601 text; anything else reads as none.
std::optional<QDateTime> requestTime(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    // A QDateTime held directly in the map also counts as none, since only text is accepted.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const std::optional<QDateTime> read = stored::isoTime(value.toString());
    return read ? std::optional<QDateTime>(requestFixedOffset(*read)) : std::nullopt;
}

// Never leaves a request or action without a valid time, so sorting always has something to
// compare. The fallback gets a fixed offset too, like the times that were read.
QDateTime requestTimeOrEpoch(const QVariantMap& map, const QString& key)
{
    std::optional<QDateTime> read = requestTime(map, key);
    return read ? std::move(*read) : requestFixedOffset(customerRequestEpoch());
}

// An absent value becomes an explicit null, so its key is still written to the map. The two
// helpers below do the same for prices and whole numbers.
QVariant requestNullableTime(const std::optional<QDateTime>& value)
{
    return value ? QVariant(stored::isoText(*value)) : QVariant::fromValue(nullptr);
}

QVariant requestNullablePounds(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}

QVariant requestNullableWhole(const std::optional<int>& value)
{
    return value ? QVariant(qint64(*value)) : QVariant::fromValue(nullptr);
}

// Both an absent name and a name not in the list end in the fallback, so a status this build does
// not know reads as the default.
template <typename E, std::size_t N>
E requestEnum(const QVariantMap& map, const QString& key, const std::array<const char*, N>& names, E fallback)
{
    const std::optional<QString> name = stored::checkedText(map, key);
    return name ? stored::enumFromName<E>(*name, names).value_or(fallback) : fallback;
}

std::optional<int> requestWhole(const QVariantMap& map, const QString& key)
{
    const std::optional<qint64> value = stored::checkedWhole(map, key);
    // Clamped before narrowing, so that 3,000,000,000 becomes 2,147,483,647 and does not wrap to a
    // negative number.
    return value ? std::optional<int>(int(std::clamp<qint64>(*value, INT_MIN, INT_MAX))) : std::nullopt;
}

} // namespace

QVariantMap RequestAction::toMap() const
{
    QVariantMap map{{kAt, stored::isoText(at)}, {kText, text}, {kKind, stored::enumName(kind, kRequestActionKindNames)}};
    stored::putText(map, kBy, by);
    return map;
}

RequestAction RequestAction::fromMap(const QVariantMap& map)
{
    RequestAction action;
    action.at = requestTimeOrEpoch(map, kAt);
    action.by = stored::checkedText(map, kBy);
    action.text = stored::checkedText(map, kText).value_or(QString());
    action.kind = requestEnum(map, kKind, kRequestActionKindNames, RequestActionKind::note);
    return action;
}

qint64 CustomerRequest::daysSinceUpdate(const QDateTime& at) const
{
    // An invalid time would otherwise be turned into milliseconds and counted as if it were real.
    return at.isValid() ? daysSinceUpdate(at.toMSecsSinceEpoch()) : 0;
}

qint64 CustomerRequest::daysSinceUpdate(qint64 atMSecsSinceEpoch) const
{
    if (!updatedAt.isValid())
        return 0;
    // Counts full periods of 24 hours, not calendar days: 47 hours are 169,200 seconds, which
    // divided by 86,400 gives 1. A moment before the update gives 0 or a negative number, rounded
    // towards zero.
    return (atMSecsSinceEpoch - updatedAt.toMSecsSinceEpoch()) / 1000 / (24 * 60 * 60);
}

QVariantMap CustomerRequest::toMap() const
{
    QVariantList storedActions;
    storedActions.reserve(actions.size());
    for (const RequestAction& action : actions)
        storedActions.append(action.toMap());
    // Every key is written, with null for what is absent, unlike RequestAction::toMap, which
    // leaves out a missing "by".
    return QVariantMap{
        {kId, id},
        {kProductText, productText},
        {kVariantId, stored::nullable(variantId)},
        {kProductId, stored::nullable(productId)},
        {kProductTitle, stored::nullable(productTitle)},
        {kVariantTitle, stored::nullable(variantTitle)},
        {kQtyWanted, qint64(qtyWanted)},
        {kCustomerId, stored::nullable(customerId)},
        {kCustomerName, customerName},
        {kCustomerPhone, stored::nullable(customerPhone)},
        {kCustomerEmail, stored::nullable(customerEmail)},
        {kContactPreference, stored::enumName(contactPreference, kContactPreferenceNames)},
        {kPriceQuoted, requestNullablePounds(priceQuoted)},
        {kBudget, requestNullablePounds(budget)},
        {kNotes, stored::nullable(notes)},
        {kSupplierId, stored::nullable(supplierId)},
        {kSupplierName, stored::nullable(supplierName)},
        {kSupplierProductId, stored::nullable(supplierProductId)},
        {kSupplierCode, stored::nullable(supplierCode)},
        {kSupplierUnitPrice, requestNullablePounds(supplierUnitPrice)},
        {kSupplierPackSize, requestNullableWhole(supplierPackSize)},
        {kOrderByBottle, orderByBottle},
        {kMatchScore, requestNullableWhole(matchScore)},
        {kStatus, stored::enumName(status, kRequestStatusNames)},
        {kContactedAt, requestNullableTime(contactedAt)},
        {kLongTerm, longTerm},
        {kSupplierOrderId, stored::nullable(supplierOrderId)},
        {kOrderedAt, requestNullableTime(orderedAt)},
        {kArrivedAt, requestNullableTime(arrivedAt)},
        {kActions, storedActions},
        {kTakenBy, stored::nullable(takenBy)},
        {kCreatedAt, stored::isoText(createdAt)},
        {kUpdatedAt, stored::isoText(updatedAt)},
    };
}

CustomerRequest CustomerRequest::fromMap(const QVariantMap& map)
{
    CustomerRequest r;
    r.id = stored::checkedText(map, kId).value_or(QString());
    // A request stored without an id gets a random one, so reading the same map twice gives two
    // different ids until it is saved.
    if (r.id.isEmpty())
        r.id = newId();
    r.productText = stored::checkedText(map, kProductText).value_or(QString());
    r.variantId = stored::checkedText(map, kVariantId);
    r.productId = stored::checkedText(map, kProductId);
    r.productTitle = stored::checkedText(map, kProductTitle);
    r.variantTitle = stored::checkedText(map, kVariantTitle);
    // Only an absent quantity becomes 1; a stored zero or negative number is kept.
    r.qtyWanted = requestWhole(map, kQtyWanted).value_or(1);
    r.customerId = stored::checkedText(map, kCustomerId);
    r.customerName = stored::checkedText(map, kCustomerName).value_or(QString());
    r.customerPhone = stored::checkedText(map, kCustomerPhone);
    r.customerEmail = stored::checkedText(map, kCustomerEmail);
    r.contactPreference = requestEnum(map, kContactPreference, kContactPreferenceNames, ContactPreference::any);
    r.priceQuoted = stored::checkedPounds(map, kPriceQuoted);
    r.budget = stored::checkedPounds(map, kBudget);
    r.notes = stored::checkedText(map, kNotes);
    r.supplierId = stored::checkedText(map, kSupplierId);
    r.supplierName = stored::checkedText(map, kSupplierName);
    r.supplierProductId = stored::checkedText(map, kSupplierProductId);
    r.supplierCode = stored::checkedText(map, kSupplierCode);
    r.supplierUnitPrice = stored::checkedPounds(map, kSupplierUnitPrice);
    r.supplierPackSize = requestWhole(map, kSupplierPackSize);
    r.orderByBottle = stored::checkedFlag(map, kOrderByBottle).value_or(false);
    r.matchScore = requestWhole(map, kMatchScore);
    r.status = requestEnum(map, kStatus, kRequestStatusNames, RequestStatus::noted);
    r.contactedAt = requestTime(map, kContactedAt);
    r.longTerm = stored::checkedFlag(map, kLongTerm).value_or(false);
    r.supplierOrderId = stored::checkedText(map, kSupplierOrderId);
    r.orderedAt = requestTime(map, kOrderedAt);
    r.arrivedAt = requestTime(map, kArrivedAt);
    const QVariant storedActions = map.value(kActions);
    // Anything but a list leaves the request without actions, and entries that are not maps are
    // dropped. The rest keep their stored order.
    if (storedActions.typeId() == QMetaType::QVariantList) {
        for (const QVariant& entry : storedActions.toList()) {
            if (entry.typeId() == QMetaType::QVariantMap)
                r.actions.append(RequestAction::fromMap(entry.toMap()));
        }
    }
    r.takenBy = stored::checkedText(map, kTakenBy);
    r.createdAt = requestTimeOrEpoch(map, kCreatedAt);
    std::optional<QDateTime> updated = requestTime(map, kUpdatedAt);
    // Needs createdAt to be read first. With neither time stored, both end up at the epoch.
    r.updatedAt = updated ? std::move(*updated) : r.createdAt;
    return r;
}

QString CustomerRequest::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

CustomerRequest CustomerRequest::copyWith(const Changes& changes, const QDateTime& at) const
{
    CustomerRequest next = *this;
    // A value given replaces the held one, whether the field is optional or not.
    auto keep = [](auto& field, const auto& given) {
        if (given)
            field = *given;
    };
    keep(next.status, changes.status);
    keep(next.contactedAt, changes.contactedAt);
    keep(next.longTerm, changes.longTerm);
    keep(next.supplierOrderId, changes.supplierOrderId);
    keep(next.orderedAt, changes.orderedAt);
    keep(next.arrivedAt, changes.arrivedAt);
    // Replaces the whole list, so a caller adding one action has to pass the earlier ones as well.
    keep(next.actions, changes.actions);
    keep(next.supplierId, changes.supplierId);
    keep(next.supplierName, changes.supplierName);
    keep(next.supplierProductId, changes.supplierProductId);
    keep(next.supplierCode, changes.supplierCode);
    keep(next.supplierUnitPrice, changes.supplierUnitPrice);
    keep(next.supplierPackSize, changes.supplierPackSize);
    keep(next.orderByBottle, changes.orderByBottle);
    // Comes after the values above, so clearing wins when the same changes also name a supplier.
    // The match score goes with it.
    if (changes.clearSupplier) {
        next.supplierId.reset();
        next.supplierName.reset();
        next.supplierProductId.reset();
        next.supplierCode.reset();
        next.supplierUnitPrice.reset();
        next.supplierPackSize.reset();
        next.matchScore.reset();
    }
    // Set even when nothing else changed, so any copy restarts the count of days since the update.
    next.updatedAt = at;
    return next;
}

// Open requests come first, then those whose customer still needs contact, then the oldest. The id
// settles equal times, so the order does not depend on how the list was arranged before.
bool customerRequestBefore(const CustomerRequest& a, const CustomerRequest& b)
{
    if (a.isOpen() != b.isOpen())
        return a.isOpen();
    if (a.needsContact() != b.needsContact())
        return a.needsContact();
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return a.id < b.id;
}

// Sorts small keys instead of the requests themselves, then moves each request to its place, as a
// request holds many strings and is costly to swap about.
QList<CustomerRequest> sortCustomerRequests(QList<CustomerRequest> requests)
{
    // Each request's key worked out once: comparing local times converts them every time.
    struct SortKey {
        bool finished;
        bool told;
        qint64 created;
        qsizetype at;
    };
    std::vector<SortKey> keys;
    keys.reserve(std::size_t(requests.size()));
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const CustomerRequest& r = requests.at(i);
        // Both flags are negated because false sorts before true, which puts open requests and
        // those needing contact in front.
        keys.push_back({!r.isOpen(), !r.needsContact(), r.createdAt.toMSecsSinceEpoch(), i});
    }
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        if (a.finished != b.finished)
            return b.finished;
        if (a.told != b.told)
            return b.told;
        if (a.created != b.created)
            return a.created < b.created;
        // Looks the ids up in the list by original position, so the list must stay untouched until
        // the sort is done.
        return requests.at(a.at).id < requests.at(b.at).id;
    });
    // A list already in order is given back as it is, still shared with the caller's.
    bool inOrder = true;
    for (std::size_t i = 0; inOrder && i < keys.size(); ++i)
        inOrder = keys[i].at == qsizetype(i);
    if (inOrder)
        return requests;
    // Put in order where they lie, in a list held nowhere else (one shared is copied
    // once, as any edit does): each request moves once along its cycle of places.
    CustomerRequest* places = requests.data();
    std::vector<bool> placed(keys.size(), false);
    for (std::size_t start = 0; start < keys.size(); ++start) {
        // Skips a place already filled by an earlier cycle and a request that already lies where
        // it belongs.
        if (placed[start] || keys[start].at == qsizetype(start))
            continue;
        // Lifting out the first request leaves a gap, which each step fills from the place its key
        // names. With A, B, C and keys naming places 2, 0, 1, A is lifted, C goes to place 0, B to
        // place 2 and A to place 1, giving C, A, B.
        CustomerRequest first = std::move(places[start]);
        std::size_t to = start;
        while (std::size_t(keys[to].at) != start) {
            places[to] = std::move(places[keys[to].at]);
            placed[to] = true;
            to = std::size_t(keys[to].at);
        }
        // The last gap belongs to the request lifted out at the start, whose own place was
        // overwritten when the cycle began.
        places[to] = std::move(first);
        placed[to] = true;
    }
    return requests;
}

} // namespace ravelin
